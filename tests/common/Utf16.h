#pragma once
// A host's own text conversions between UTF-8 and the interfaces' UTF-16.
// Host-level tests link the binary interface alone, so they read and write
// the module's texts with these rather than with the module's own helpers:
// a fault there cannot hide behind the same fault here. The two calls keep
// the helpers' names and arguments, so a test reads the same either way.

#include "vst3/abi/vst3platform.h"

namespace host
{
// The code point at s and the bytes it takes; U+FFFD for a malformed sequence.
inline char32_t DecodeUtf8(const unsigned char* s, int& len)
{
  const int more = s[0] < 0x80 ? 0 : s[0] < 0xC2 ? -1 : s[0] < 0xE0 ? 1 : s[0] < 0xF0 ? 2 : s[0] < 0xF5 ? 3 : -1;
  len = 1;
  if (more < 0) return 0xFFFD;
  char32_t c = more == 0 ? s[0] : s[0] & (0x3F >> more);
  for (int i = 1; i <= more; ++i)
  {
    if ((s[i] & 0xC0) != 0x80)
    {
      len = i;
      return 0xFFFD;
    }
    c = (c << 6) | (s[i] & 0x3F);
  }
  len = more + 1;
  const char32_t least[4] = {0, 0x80, 0x800, 0x10000};
  return c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c;
}
// At most 127 units plus the terminator; returns the units written.
inline int toString128(Steinberg::String128 dst, const char* src)
{
  const int capacity = 127;
  int n = 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src ? src : "");
  while (*s)
  {
    int len = 1;
    const char32_t c = DecodeUtf8(s, len);
    if (c >= 0x10000)
    {
      if (n + 2 > capacity) break;
      dst[n++] = static_cast<Steinberg::char16>(0xD800 + ((c - 0x10000) >> 10));
      dst[n++] = static_cast<Steinberg::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    else
    {
      if (n + 1 > capacity) break;
      dst[n++] = static_cast<Steinberg::char16>(c);
    }
    s += len;
  }
  dst[n] = 0;
  return n;
}

// At most dstBytes - 1 bytes plus the terminator, never half a character;
// returns the bytes written. Unpaired surrogates become U+FFFD.
inline int copyUtf16ToUtf8(char* dst, int dstBytes, const Steinberg::char16* src)
{
  if (!dst || dstBytes <= 0) return 0;
  int n = 0;
  for (const Steinberg::char16* p = src; p && *p; ++p)
  {
    char32_t c = static_cast<char16_t>(*p);
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(*++p) - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    const int len = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (n + len > dstBytes - 1) break;
    const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    dst[n++] = static_cast<char>(len == 1 ? c : lead[len] | (c >> (6 * (len - 1))));
    for (int k = len - 2; k >= 0; --k) dst[n++] = static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F));
  }
  dst[n] = 0;
  return n;
}
}  // namespace host

// Test files call them unqualified, as they would the helpers.
using host::copyUtf16ToUtf8;
using host::toString128;
