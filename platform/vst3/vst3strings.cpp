#include "vst3/vst3strings.h"

namespace Steinberg
{
namespace
{
constexpr uint32 kReplacement = 0xFFFD;

// Decodes one character at *pos and advances past it.
uint32 decodeUtf8(const uint8*& pos)
{
  const uint8 lead = *pos++;
  if (lead < 0x80) return lead;

  int extra;
  uint32 cp;
  uint32 minimum;
  if ((lead & 0xE0) == 0xC0)
  {
    extra = 1;
    cp = lead & 0x1Fu;
    minimum = 0x80;
  }
  else if ((lead & 0xF0) == 0xE0)
  {
    extra = 2;
    cp = lead & 0x0Fu;
    minimum = 0x800;
  }
  else if ((lead & 0xF8) == 0xF0)
  {
    extra = 3;
    cp = lead & 0x07u;
    minimum = 0x10000;
  }
  else
    return kReplacement;

  for (int i = 0; i < extra; ++i)
  {
    // A missing continuation (the terminator included) ends the bad sequence
    // without consuming what follows.
    if ((*pos & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (*pos++ & 0x3Fu);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

int utf8Length(uint32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }
}  // namespace

int32 strlen16(const char16* text)
{
  int32 length = 0;
  if (text)
    while (text[length]) ++length;
  return length;
}

int32 copyUtf8ToUtf16(char16* dst, int32 dstUnits, const char8* src)
{
  if (!dst || dstUnits <= 0) return 0;
  int32 written = 0;
  if (src)
  {
    const uint8* pos = reinterpret_cast<const uint8*>(src);
    while (*pos)
    {
      const uint32 cp = decodeUtf8(pos);
      const int32 units = cp >= 0x10000 ? 2 : 1;
      if (written + units > dstUnits - 1) break;
      if (units == 2)
      {
        const uint32 v = cp - 0x10000;
        dst[written++] = static_cast<char16>(0xD800 + (v >> 10));
        dst[written++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
      }
      else
        dst[written++] = static_cast<char16>(cp);
    }
  }
  dst[written] = 0;
  return written;
}

int32 copyUtf16ToUtf8(char8* dst, int32 dstBytes, const char16* src, int32 srcUnits)
{
  if (!dst || dstBytes <= 0) return 0;
  int32 written = 0;
  if (src)
  {
    for (int32 i = 0; (srcUnits < 0 || i < srcUnits) && src[i]; ++i)
    {
      uint32 cp = static_cast<uint16>(src[i]);
      if (cp >= 0xD800 && cp <= 0xDBFF && (srcUnits < 0 || i + 1 < srcUnits))
      {
        const uint32 low = static_cast<uint16>(src[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF)
        {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;

      const int length = utf8Length(cp);
      if (written + length > dstBytes - 1) break;
      uint8* out = reinterpret_cast<uint8*>(dst + written);
      switch (length)
      {
        case 1: out[0] = static_cast<uint8>(cp); break;
        case 2:
          out[0] = static_cast<uint8>(0xC0 | (cp >> 6));
          out[1] = static_cast<uint8>(0x80 | (cp & 0x3F));
          break;
        case 3:
          out[0] = static_cast<uint8>(0xE0 | (cp >> 12));
          out[1] = static_cast<uint8>(0x80 | ((cp >> 6) & 0x3F));
          out[2] = static_cast<uint8>(0x80 | (cp & 0x3F));
          break;
        default:
          out[0] = static_cast<uint8>(0xF0 | (cp >> 18));
          out[1] = static_cast<uint8>(0x80 | ((cp >> 12) & 0x3F));
          out[2] = static_cast<uint8>(0x80 | ((cp >> 6) & 0x3F));
          out[3] = static_cast<uint8>(0x80 | (cp & 0x3F));
          break;
      }
      written += length;
    }
  }
  dst[written] = 0;
  return written;
}
}  // namespace Steinberg
