#pragma once
// 16-byte interface and class ids built from four 32-bit words.

#include "vst3/abi/vst3platform.h"

#include <cstring>

namespace Steinberg
{
class FUID
{
public:
  constexpr FUID() : data{} {}

  // Byte `index` (0..15) of the id made of w1..w4 in the given layout.
  static constexpr int8 byteOf(int index, uint32 w1, uint32 w2, uint32 w3, uint32 w4, TUIDLayout layout = kTUIDLayout)
  {
    // Shift of the byte within its word, plain layout first.
    const uint32 word = index < 4 ? w1 : index < 8 ? w2 : index < 12 ? w3 : w4;
    int shift = 24 - 8 * (index % 4);
    if (layout == TUIDLayout::kCom && index < 8)
    {
      constexpr int comShifts[8] = {0, 8, 16, 24, 16, 24, 0, 8};
      shift = comShifts[index];
    }
    return static_cast<int8>(static_cast<uint8>((word >> shift) & 0xFFu));
  }

  static constexpr FUID fromWords(uint32 w1, uint32 w2, uint32 w3, uint32 w4, TUIDLayout layout = kTUIDLayout)
  {
    FUID id;
    for (int i = 0; i < 16; ++i) id.data[i] = byteOf(i, w1, w2, w3, w4, layout);
    return id;
  }

  static FUID fromTUID(const TUID tuid)
  {
    FUID id;
    std::memcpy(id.data, tuid, sizeof(id.data));
    return id;
  }

  void toTUID(TUID out) const { std::memcpy(out, data, sizeof(data)); }
  const int8* bytes() const { return data; }

  bool operator==(const FUID& other) const { return std::memcmp(data, other.data, sizeof(data)) == 0; }
  bool operator!=(const FUID& other) const { return !(*this == other); }

  int8 data[16];
};

static_assert(sizeof(FUID) == 16, "an FUID is exactly its 16 bytes");

namespace FUnknownPrivate
{
// Ids are compared as 16 raw bytes.
inline bool iidEqual(const void* a, const void* b) { return std::memcmp(a, b, 16) == 0; }
}  // namespace FUnknownPrivate
}  // namespace Steinberg

// Declares `static constexpr TUID iid` in the build's layout inside an interface.
#define TV_VST3_IID(w1, w2, w3, w4)                                                                                    \
  static constexpr ::Steinberg::TUID iid = {                                                                           \
    ::Steinberg::FUID::byteOf(0, w1, w2, w3, w4),  ::Steinberg::FUID::byteOf(1, w1, w2, w3, w4),                       \
    ::Steinberg::FUID::byteOf(2, w1, w2, w3, w4),  ::Steinberg::FUID::byteOf(3, w1, w2, w3, w4),                       \
    ::Steinberg::FUID::byteOf(4, w1, w2, w3, w4),  ::Steinberg::FUID::byteOf(5, w1, w2, w3, w4),                       \
    ::Steinberg::FUID::byteOf(6, w1, w2, w3, w4),  ::Steinberg::FUID::byteOf(7, w1, w2, w3, w4),                       \
    ::Steinberg::FUID::byteOf(8, w1, w2, w3, w4),  ::Steinberg::FUID::byteOf(9, w1, w2, w3, w4),                       \
    ::Steinberg::FUID::byteOf(10, w1, w2, w3, w4), ::Steinberg::FUID::byteOf(11, w1, w2, w3, w4),                      \
    ::Steinberg::FUID::byteOf(12, w1, w2, w3, w4), ::Steinberg::FUID::byteOf(13, w1, w2, w3, w4),                      \
    ::Steinberg::FUID::byteOf(14, w1, w2, w3, w4), ::Steinberg::FUID::byteOf(15, w1, w2, w3, w4)}
