#pragma once
// Planar <-> interleaved copies: channel c of frame i sits at i * channels + c.

#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Dsp
{

namespace detail
{
// Stereo doubles two frames at a time; copies move bits only.
inline size_t InterleaveStereo(size_t frames, double* dest, double const* left, double const* right)
{
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= frames; i += 2)
  {
    const __m128d l = _mm_loadu_pd(left + i), r = _mm_loadu_pd(right + i);
    _mm_storeu_pd(dest + 2 * i, _mm_unpacklo_pd(l, r));
    _mm_storeu_pd(dest + 2 * i + 2, _mm_unpackhi_pd(l, r));
  }
#else
  (void)frames, (void)dest, (void)left, (void)right;
#endif
  return i;
}

inline size_t DeinterleaveStereo(size_t frames, double* left, double* right, double const* src)
{
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= frames; i += 2)
  {
    const __m128d a = _mm_loadu_pd(src + 2 * i), b = _mm_loadu_pd(src + 2 * i + 2);
    _mm_storeu_pd(left + i, _mm_unpacklo_pd(a, b));
    _mm_storeu_pd(right + i, _mm_unpackhi_pd(a, b));
  }
#else
  (void)frames, (void)left, (void)right, (void)src;
#endif
  return i;
}
}  // namespace detail

template <typename Td, typename Ts>
void interleave(int channels, size_t frames, Td* dest, Ts const* const* src)
{
  if (channels == 2)
  {
    Ts const* left = src[0];
    Ts const* right = src[1];
    size_t i = 0;
    if constexpr (std::is_same<Td, double>::value && std::is_same<Ts, double>::value)
      i = detail::InterleaveStereo(frames, dest, left, right);
    for (; i < frames; ++i)
    {
      dest[2 * i] = static_cast<Td>(left[i]);
      dest[2 * i + 1] = static_cast<Td>(right[i]);
    }
    return;
  }
  for (int c = 0; c < channels; ++c)
  {
    Ts const* s = src[c];
    for (size_t i = 0; i < frames; ++i) dest[i * channels + c] = static_cast<Td>(s[i]);
  }
}

template <typename Td, typename Ts>
void deinterleave(int channels, size_t frames, Td* const* dest, Ts const* src)
{
  if (channels == 2)
  {
    Td* left = dest[0];
    Td* right = dest[1];
    size_t i = 0;
    if constexpr (std::is_same<Td, double>::value && std::is_same<Ts, double>::value)
      i = detail::DeinterleaveStereo(frames, left, right, src);
    for (; i < frames; ++i)
    {
      left[i] = static_cast<Td>(src[2 * i]);
      right[i] = static_cast<Td>(src[2 * i + 1]);
    }
    return;
  }
  for (int c = 0; c < channels; ++c)
  {
    Td* d = dest[c];
    for (size_t i = 0; i < frames; ++i) d[i] = static_cast<Td>(src[i * channels + c]);
  }
}

}  // namespace Dsp
