// A filter whose state went non-finite starts its next block from silence,
// on both processing paths; finite state is never touched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/Dsp.h"
#include "tests/dsp/reference.h"

namespace
{

using dsptest::FirstDifference;
using dsptest::MakeSpec;
using dsptest::Noise;

enum class Path
{
  kPlain,
  kRamped
};

template <class Filter>
void Process(Filter& f, Path path, std::vector<double>& buf)
{
  if (path == Path::kPlain)
    f.ProcessPlain(buf.size() / 2, buf.data());
  else
    f.ProcessRamped(buf.size() / 2, buf.data());
}

bool AllFinite(std::vector<double> const& v)
{
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

bool SameRunning(Dsp::CascadeFilter const& a, Dsp::CascadeFilter const& b)
{
  for (int s = 0; s < a.GetMaxSections(); ++s)
    if (std::memcmp(&a.Running(s), &b.Running(s), sizeof(Dsp::Coefficients)) != 0) return false;
  return true;
}

// `poisoned` and `clean` see the same blocks except for one sample of the
// second; after the check the poisoned one must continue exactly as the clean
// one does from a cleared delay state.
template <class Filter>
void RecoversFromOneBadSample(int order, Path path, double poison, size_t at)
{
  Filter poisoned, clean;
  poisoned.Setup(MakeSpec(order, 0.02));
  clean.Setup(MakeSpec(order, 0.02));
  for (uint32_t seed : {1u, 2u})
  {
    std::vector<double> a = Noise(2 * 64, seed), b = a;
    if (seed == 2) a[at] = poison;
    Process(poisoned, path, a);
    Process(clean, path, b);
    if (seed == 1)
    {
      // Finite state: nothing to do, and nothing done.
      EXPECT_FALSE(poisoned.ClearIfNotFinite());
      ASSERT_EQ(
        std::memcmp(poisoned.GetDelayState(), clean.GetDelayState(), sizeof(double) * poisoned.GetDelayStateSize()), 0);
    }
    else
    {
      EXPECT_FALSE(AllFinite(a));
      EXPECT_TRUE(poisoned.ClearIfNotFinite());
      clean.Clear();
    }
  }
  EXPECT_TRUE(SameRunning(poisoned, clean));
  for (uint32_t seed : {3u, 4u})
  {
    std::vector<double> a = Noise(2 * 64, seed), b = a;
    Process(poisoned, path, a);
    Process(clean, path, b);
    EXPECT_TRUE(AllFinite(a));
    EXPECT_EQ(FirstDifference(a, b), -1);
  }
}

TEST(Recovery, OneBadSampleSpoilsOneBlockOnBothPaths)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    Path path;
    double poison;
    size_t at;
  } cases[] = {
    {Path::kPlain, std::nan(""), 0},  {Path::kPlain, inf, 127},  {Path::kPlain, -inf, 64},
    {Path::kRamped, std::nan(""), 1}, {Path::kRamped, inf, 126}, {Path::kRamped, -inf, 63},
    {Path::kRamped, 1e308, 0},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.path == Path::kPlain ? "plain" : "ramped") << " path, " << c.poison << " at "
                                    << c.at);
    RecoversFromOneBadSample<Dsp::ButterLowPass<4, 2>>(4, c.path, c.poison, c.at);
    RecoversFromOneBadSample<Dsp::ButterLowPass<8, 2>>(8, c.path, c.poison, c.at);
    RecoversFromOneBadSample<Dsp::ButterHighPass<4, 2>>(4, c.path, c.poison, c.at);
    RecoversFromOneBadSample<Dsp::ButterHighPass<8, 2>>(8, c.path, c.poison, c.at);
  }
}

// The fused three-way split as the crossover runs it: the check after each
// block recovers all four filters.
TEST(Recovery, ThreeWaySplitRecoversAfterTheCheck)
{
  Dsp::ButterLowPass<4, 2> a, c;
  Dsp::ButterHighPass<8, 2> b, d;
  a.Setup(MakeSpec(4, 0.01));
  c.Setup(MakeSpec(4, 0.1));
  b.Setup(MakeSpec(8, 0.1));
  d.Setup(MakeSpec(8, 0.01));
  Dsp::CascadeFilter* all[] = {&a, &b, &c, &d};
  for (uint32_t seed : {1u, 2u, 3u})
  {
    std::vector<double> in = Noise(2 * 80, seed), outA(in.size()), outB(in.size()), outCD(in.size());
    if (seed == 1) in[33] = std::nan("");
    Dsp::SplitProcessII(80, in.data(), a, outA.data(), b, outB.data(), c, d, outCD.data());
    for (Dsp::CascadeFilter* f : all) EXPECT_EQ(f->ClearIfNotFinite(), seed == 1);
    if (seed > 1)
    {
      EXPECT_TRUE(AllFinite(outA));
      EXPECT_TRUE(AllFinite(outB));
      EXPECT_TRUE(AllFinite(outCD));
    }
  }
}

}  // namespace

// The check looks at every double of the state and at nothing but finiteness:
// the largest, smallest and signed finite values pass untouched wherever they
// sit, every kind of infinity and NaN clears the whole state.
TEST(Recovery, TheCheckTellsFiniteFromNotFiniteInEverySlot)
{
  using Limits = std::numeric_limits<double>;
  uint64_t negativeNanBits = 0xFFF8000000000001ull;
  double negativeNan;
  std::memcpy(&negativeNan, &negativeNanBits, sizeof(negativeNan));
  const struct
  {
    double value;
    bool finite;
  } kCases[] = {
    {Limits::max(), true},
    {Limits::lowest(), true},
    {Limits::denorm_min(), true},
    {-Limits::denorm_min(), true},
    {-0.0, true},
    {1e-25, true},
    {Limits::infinity(), false},
    {-Limits::infinity(), false},
    {Limits::quiet_NaN(), false},
    {Limits::signaling_NaN(), false},
    {negativeNan, false},
  };
  Dsp::ButterLowPass<8, 2> f;
  f.Setup(MakeSpec(8, 0.1));
  const int size = f.GetDelayStateSize();
  for (const auto& c : kCases)
    for (int slot : {0, 1, 2, 3, size / 2, size - 1})
    {
      SCOPED_TRACE(testing::Message() << c.value << " in slot " << slot);
      f.Clear();
      // The state is the filter's own storage; the test writes it directly.
      double* state = const_cast<double*>(f.GetDelayState());
      state[slot] = c.value;
      EXPECT_EQ(f.ClearIfNotFinite(), !c.finite);
      for (int i = 0; i < size; ++i)
      {
        const double expected = i == slot && c.finite ? c.value : 0.0;
        ASSERT_EQ(std::memcmp(&state[i], &expected, sizeof(double)), 0) << "slot " << i;
      }
    }
}
