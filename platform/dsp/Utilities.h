#pragma once
// Planar <-> interleaved copies: channel c of frame i sits at i * channels + c.

#include <cstddef>

namespace Dsp {

template <typename Td, typename Ts>
void interleave(int channels, size_t frames, Td* dest, Ts const* const* src) {
  if (channels == 2) {
    Ts const* left = src[0];
    Ts const* right = src[1];
    for (size_t i = 0; i < frames; ++i) {
      dest[2 * i] = static_cast<Td>(left[i]);
      dest[2 * i + 1] = static_cast<Td>(right[i]);
    }
    return;
  }
  for (int c = 0; c < channels; ++c) {
    Ts const* s = src[c];
    for (size_t i = 0; i < frames; ++i) dest[i * channels + c] = static_cast<Td>(s[i]);
  }
}

template <typename Td, typename Ts>
void deinterleave(int channels, size_t frames, Td* const* dest, Ts const* src) {
  if (channels == 2) {
    Td* left = dest[0];
    Td* right = dest[1];
    for (size_t i = 0; i < frames; ++i) {
      left[i] = static_cast<Td>(src[2 * i]);
      right[i] = static_cast<Td>(src[2 * i + 1]);
    }
    return;
  }
  for (int c = 0; c < channels; ++c) {
    Td* d = dest[c];
    for (size_t i = 0; i < frames; ++i) d[i] = static_cast<Td>(src[i * channels + c]);
  }
}

}  // namespace Dsp
