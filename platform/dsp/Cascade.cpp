#include "dsp/Cascade.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/Cpu.h"

namespace Dsp
{

namespace
{
constexpr double kTwoPi = 2 * 3.1415926535897932384626433832795028841971;
bool gForceRamped = false;
}  // namespace

void ForceRampedPath(bool on) { gForceRamped = on; }

Cascade::Cascade(Section* sections, int maxSections) : mSections(sections), mMaxSections(maxSections), mNumSections(0)
{
}

complex_t Cascade::Response(double normalizedFrequency) const
{
  const double w = kTwoPi * normalizedFrequency;
  const complex_t czn1(std::cos(-w), std::sin(-w));
  const complex_t czn2(std::cos(-2 * w), std::sin(-2 * w));
  complex_t top(1.0, 0.0);
  complex_t bottom(1.0, 0.0);
  for (int s = 0; s < mNumSections; ++s)
  {
    Coefficients const& k = mSections[s].design;
    top *= (k.b0 + k.b1 * czn1) + k.b2 * czn2;
    bottom *= (1.0 - k.a1 * czn1) - k.a2 * czn2;
  }
  return top / bottom;
}

CascadeFilter::CascadeFilter(Section* sections, int maxSections, double* state, int numChannels)
  : Cascade(sections, maxSections), mState(state), mNumChannels(numChannels)
{
}

bool CascadeFilter::UsesRampedPath() const
{
  if (mNumChannels != 2) return false;
  if (gForceRamped) return true;
#ifdef _WIN32
  return GetCpu().hasSSE3;
#else
  return false;
#endif
}

void CascadeFilter::Clear()
{
  for (int i = 0; i < GetDelayStateSize(); ++i) mState[i] = 0.0;
}

bool CascadeFilter::ClearIfNotFinite()
{
  // Runs every block, so integers only and no branch per value: a value is not
  // finite when its exponent bits are all ones, and only then does adding one
  // to the exponent field carry into the sign bit. The state comes in groups of
  // four doubles.
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  constexpr uint64_t kExponentOne = 0x0010000000000000ull;
  uint64_t carry[4] = {};
  const int size = GetDelayStateSize();
  for (int i = 0; i < size; i += 4)
    for (int k = 0; k < 4; ++k)
    {
      uint64_t bits;
      std::memcpy(&bits, mState + i + k, sizeof(bits));
      carry[k] |= (bits & kExponent) + kExponentOne;
    }
  if (((carry[0] | carry[1] | carry[2] | carry[3]) >> 63) == 0) return false;
  Clear();
  return true;
}

DelayPair CascadeFilter::PlainDelay(int channel, int section) const
{
  double const* st = mState + (channel * GetMaxSections() + section) * 4;
  return {st[0], st[1]};
}

DelayPair CascadeFilter::RampedDelay(int channel, int section) const
{
  double const* st = mState + section * 4 + RampedSlot(channel);
  return {st[0], st[1]};
}

}  // namespace Dsp
