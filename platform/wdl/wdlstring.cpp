#include "wdl/wdlstring.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

WDL_String& WDL_String::operator=(const WDL_String& other)
{
  if (this != &other) Set(other.Get());
  return *this;
}

WDL_String::~WDL_String() { std::free(mBuf); }

bool WDL_String::Reserve(size_t bytes)
{
  if (bytes <= mCapacity) return true;
  size_t capacity = mCapacity ? mCapacity : 32;
  while (capacity < bytes) capacity *= 2;
  char* grown = static_cast<char*>(std::realloc(mBuf, capacity));
  if (!grown) return false;
  mBuf = grown;
  mCapacity = capacity;
  return true;
}

static size_t ClippedLength(const char* text, int maxLen)
{
  if (!text) return 0;
  size_t len = std::strlen(text);
  if (maxLen >= 0 && len > static_cast<size_t>(maxLen)) len = static_cast<size_t>(maxLen);
  return len;
}

void WDL_String::Set(const char* text, int maxLen)
{
  size_t len = ClippedLength(text, maxLen);
  if (!Reserve(len + 1)) return;
  if (len) std::memmove(mBuf, text, len);
  mBuf[len] = '\0';
  mLength = static_cast<int>(len);
}

void WDL_String::Append(const char* text, int maxLen)
{
  size_t len = ClippedLength(text, maxLen);
  if (!Reserve(static_cast<size_t>(mLength) + len + 1)) return;
  if (len) std::memmove(mBuf + mLength, text, len);
  mLength += static_cast<int>(len);
  mBuf[mLength] = '\0';
}

void WDL_String::SetFormatted(int maxLen, const char* format, ...)
{
  if (maxLen <= 0 || !Reserve(static_cast<size_t>(maxLen) + 1)) return;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(mBuf, static_cast<size_t>(maxLen) + 1, format, args);
  va_end(args);
  if (written < 0) written = 0;
  mLength = written > maxLen ? maxLen : written;
}
