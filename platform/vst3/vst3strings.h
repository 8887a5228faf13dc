#pragma once
// Text between the plug-in's 8-bit strings (UTF-8, ASCII included) and the
// UTF-16 strings of the interfaces. Every copy is bounded by its destination
// and always terminated; a character is never cut in half.

#include "vst3/abi/vst3platform.h"

namespace Steinberg
{
// UTF-16 units before the terminator.
int32 strlen16(const char16* text);

// At most dstUnits - 1 units plus the terminator; returns the units written.
// Malformed input bytes become U+FFFD. A null source gives the empty text.
int32 copyUtf8ToUtf16(char16* dst, int32 dstUnits, const char8* src);

// At most dstBytes - 1 bytes plus the terminator; returns the bytes written.
// Reads up to the terminator, or at most srcUnits units when srcUnits >= 0
// (host strings of fixed width need not be terminated). Unpaired surrogates
// become U+FFFD.
int32 copyUtf16ToUtf8(char8* dst, int32 dstBytes, const char16* src, int32 srcUnits = -1);

inline int32 toString128(String128 dst, const char8* src) { return copyUtf8ToUtf16(dst, 128, src); }
}  // namespace Steinberg
