#include "iplug/IPlugStructs.h"

#include <new>

int ByteChunk::PutBytes(const void* data, int size)
{
  if (size < 0) return 0;
  try
  {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + size);
  }
  catch (const std::bad_alloc&)
  {
    return 0;
  }
  return Size();
}

int ByteChunk::GetBytes(void* data, int size, int startPos) const
{
  if (size < 0 || startPos < 0 || startPos > Size() - size) return -1;
  std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
  return startPos + size;
}

bool ByteChunk::Resize(int size)
{
  if (size < 0) return false;
  try
  {
    mBytes.resize(static_cast<size_t>(size));
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}
