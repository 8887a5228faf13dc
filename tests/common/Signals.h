#pragma once
// Test signals and their checks, shared by every layer's tests: seeded noise,
// bit-for-bit comparison, and where a cascade of sections settles on silence.

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace tvtest
{
// Uniform noise within +-amplitude from one generator, sample after sample,
// drawn in Real (a float draw is not a double draw rounded): a seed gives the
// same numbers whatever the sample type they are stored in.
template <class Real = double>
class Noise
{
public:
  explicit Noise(unsigned seed, Real amplitude = 1) : mRng(seed), mDist(-amplitude, amplitude) {}
  Real operator()() { return mDist(mRng); }

  template <class Container>
  void Fill(Container& samples)
  {
    for (auto& s : samples) s = static_cast<typename Container::value_type>((*this)());
  }

private:
  std::mt19937 mRng;
  std::uniform_real_distribution<Real> mDist;
};

template <class Sample>
bool SameBits(Sample a, Sample b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// As SameBits, but any NaN matches any NaN: which NaN an operation with two
// NaN operands passes on is left to the compiler (it may swap a sum's operands).
template <class Sample>
bool SameBitsOrBothNaN(Sample a, Sample b)
{
  return SameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// Index of the first sample whose bits differ (0 when the lengths differ), or -1.
template <class Sample>
long FirstDifference(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return static_cast<long>(i);
  return -1;
}

// Where silence leaves a cascade of sections when `offset` enters every
// section's recursion each sample: each settles where
// w = (x + offset) / (1 - a1 - a2), and passes on y = (b0 + b1 + b2) w.
// section(s) gives section s's a1, a2, b0, b1, b2 (any type with those members).
template <class Real, class SectionAt>
Real SilenceFixedPoint(int sections, SectionAt section, Real offset)
{
  Real y = 0;
  for (int s = 0; s < sections; ++s)
  {
    const auto& k = section(s);
    const Real gain = (static_cast<Real>(k.b0) + k.b1 + k.b2) / (1 - static_cast<Real>(k.a1) - k.a2);
    y = gain * (y + offset);
  }
  return y;
}
}  // namespace tvtest
