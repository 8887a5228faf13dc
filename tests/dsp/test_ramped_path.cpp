// The ramped path: bit-exact against a sample-by-sample reference, and the
// behaviour of its running coefficients at the edges.

#include <gtest/gtest.h>

#include <cmath>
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
using dsptest::RampedReference;
using dsptest::SameBits;

bool SameCoefficients(Dsp::Coefficients const& k, double const* ref)
{
  return SameBits(k.a1, ref[0]) && SameBits(k.a2, ref[1]) && SameBits(k.b0, ref[2]) && SameBits(k.b1, ref[3]) &&
         SameBits(k.b2, ref[4]);
}

bool SameCoefficients(Dsp::Coefficients const& a, Dsp::Coefficients const& b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class Sample>
void ExpectRunningStateMatches(Dsp::CascadeFilter const& f, RampedReference<Sample> const& ref)
{
  for (int s = 0; s < f.GetNumSections(); ++s)
  {
    EXPECT_TRUE(SameCoefficients(f.Running(s), ref.Running(s))) << "section " << s;
    for (int c = 0; c < 2; ++c)
    {
      EXPECT_TRUE(SameBits(f.RampedDelay(c, s).w1, ref.W1(c, s))) << "section " << s;
      EXPECT_TRUE(SameBits(f.RampedDelay(c, s).w2, ref.W2(c, s))) << "section " << s;
    }
  }
}

template <class Filter>
void CheckAgainstReference(int order)
{
  Filter f;
  RampedReference<double> ref;
  const double cutoffs[] = {0.01, 0.0102, 0.2, 0.0005, 0.45, 0.3};
  const size_t blocks[] = {1, 3, 64, 513, 0, 2, 200, 512};
  uint32_t seed = 40;
  int i = 0;
  for (size_t frames : blocks)
  {
    f.Setup(MakeSpec(order, cutoffs[i++ % 6]));
    std::vector<double> buf = Noise(2 * frames, seed++), expected = buf;
    ref.Process(f, frames, expected.data());
    f.ProcessRamped(frames, buf.data());
    ASSERT_EQ(FirstDifference(buf, expected), -1) << "block of " << frames;
    ExpectRunningStateMatches(f, ref);
  }
}

TEST(RampedPath, BitExactAcrossBlocksAndRedesigns)
{
  CheckAgainstReference<Dsp::ButterLowPass<4, 2>>(4);
  CheckAgainstReference<Dsp::ButterLowPass<8, 2>>(8);
  CheckAgainstReference<Dsp::ButterHighPass<4, 2>>(4);
  CheckAgainstReference<Dsp::ButterHighPass<8, 2>>(8);
  CheckAgainstReference<Dsp::ButterHighPass<12, 2>>(12);
}

// A block in parts, its steps taken from the whole block: the same bits as one
// call, in the samples, the running coefficients and the delay state.
template <class Sample>
void CheckPartsAgainstWholeBlock()
{
  Dsp::ButterHighPass<8, 2> whole, parts;
  const size_t frames = 301;
  const size_t cuts[][3] = {{1, 100, 200}, {150, 1, 150}, {300, 0, 1}};
  uint32_t seed = 90;
  for (auto const& cut : cuts)
  {
    for (double fc : {0.013, 0.21})
    {
      whole.Setup(MakeSpec(8, fc));
      parts.Setup(MakeSpec(8, fc));
      const std::vector<double> noise = Noise(2 * frames, seed++);
      std::vector<Sample> a(noise.begin(), noise.end()), b = a;
      whole.ProcessRamped(frames, a.data());
      size_t at = 0;
      for (size_t n : cut)
      {
        parts.ProcessRampedPart(n, b.data() + 2 * at, frames, at == 0);
        at += n;
      }
      ASSERT_EQ(at, frames);
      for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(SameBits(a[i], b[i])) << i;
      for (int s = 0; s < 4; ++s) ASSERT_TRUE(SameCoefficients(whole.Running(s), parts.Running(s)));
      ASSERT_TRUE(
        std::memcmp(whole.GetDelayState(), parts.GetDelayState(), sizeof(double) * whole.GetDelayStateSize()) == 0);
    }
  }
}

TEST(RampedPath, ABlockInPartsGivesTheWholeBlock)
{
  CheckPartsAgainstWholeBlock<double>();
  CheckPartsAgainstWholeBlock<float>();
}

// Samples of another type are converted between sections.
TEST(RampedPath, FloatSamples)
{
  Dsp::ButterLowPass<8, 2> f;
  RampedReference<float> ref;
  f.Setup(MakeSpec(8, 0.02));
  for (size_t frames : {100u, 7u})
  {
    std::vector<double> d = Noise(2 * frames, 77);
    std::vector<float> buf(d.begin(), d.end()), expected = buf;
    ref.Process(f, frames, expected.data());
    f.ProcessRamped(frames, buf.data());
    for (size_t i = 0; i < buf.size(); ++i) ASSERT_EQ(buf[i], expected[i]) << i;
  }
  ExpectRunningStateMatches(f, ref);
}

// From the zero running coefficients the first block fades in: frame 0 uses
// one step, 1/frames of the design, and the last frame the design itself.
TEST(RampedPath, FirstBlockRisesFromZeroCoefficients)
{
  const size_t frames = 64;
  Dsp::ButterLowPass<8, 2> f;
  f.Setup(MakeSpec(8, 0.05));
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(SameCoefficients(f.Running(s), Dsp::Coefficients{}));
  std::vector<double> buf(2 * frames, 1.0);
  f.ProcessRamped(frames, buf.data());
  // Frame 0, zero state: each section gives (b0 / frames) * (x + 1e-18 + 1e-25).
  long double expected = 1.0L;
  for (int s = 0; s < 4; ++s)
    expected = f.Designed(s).b0 / static_cast<long double>(frames) * (expected + 1e-18L + 1e-25L);
  EXPECT_NEAR(buf[0], static_cast<double>(expected), 1e-12 * static_cast<double>(expected));
  EXPECT_EQ(buf[0], buf[1]);
  for (int s = 0; s < 4; ++s)
  {
    Dsp::Coefficients const& d = f.Designed(s);
    Dsp::Coefficients const& r = f.Running(s);
    const double tol = 64 * std::numeric_limits<double>::epsilon();
    EXPECT_NEAR(r.a1, d.a1, tol * std::abs(d.a1));
    EXPECT_NEAR(r.a2, d.a2, tol * std::abs(d.a2));
    EXPECT_NEAR(r.b0, d.b0, tol * std::abs(d.b0));
    EXPECT_NEAR(r.b1, d.b1, tol * std::abs(d.b1));
    EXPECT_NEAR(r.b2, d.b2, tol * std::abs(d.b2));
  }
}

// A one-frame block takes the whole step at once: from zero that lands on
// the design exactly, from an older design to within the last bit.
TEST(RampedPath, OneFrameBlockReachesTheDesign)
{
  Dsp::ButterHighPass<4, 2> f;
  f.Setup(MakeSpec(4, 0.1));
  std::vector<double> buf = {0.5, -0.25};
  f.ProcessRamped(1, buf.data());
  for (int s = 0; s < 2; ++s) EXPECT_TRUE(SameCoefficients(f.Running(s), f.Designed(s)));

  f.Setup(MakeSpec(4, 0.013));
  f.ProcessRamped(1, buf.data());
  for (int s = 0; s < 2; ++s)
  {
    Dsp::Coefficients const& d = f.Designed(s);
    Dsp::Coefficients const& r = f.Running(s);
    for (auto [run, des] : {std::pair{r.a1, d.a1}, {r.a2, d.a2}, {r.b0, d.b0}, {r.b1, d.b1}, {r.b2, d.b2}})
      EXPECT_LE(std::abs(run - des), 2 * std::abs(std::nextafter(des, 0.0) - des)) << "section " << s;
  }
}

TEST(RampedPath, ZeroFrameBlockChangesNothing)
{
  Dsp::ButterLowPass<8, 2> f;
  f.Setup(MakeSpec(8, 0.03));
  std::vector<double> buf = Noise(2 * 100, 5);
  f.ProcessRamped(100, buf.data());
  f.Setup(MakeSpec(8, 0.2));  // running coefficients now differ from the design
  const std::vector<double> state(f.GetDelayState(), f.GetDelayState() + f.GetDelayStateSize());
  Dsp::Coefficients running[4];
  for (int s = 0; s < 4; ++s) running[s] = f.Running(s);
  const std::vector<double> samples = buf;
  f.ProcessRamped(0, buf.data());
  EXPECT_EQ(FirstDifference(buf, samples), -1);
  EXPECT_EQ(FirstDifference(state, std::vector<double>(f.GetDelayState(), f.GetDelayState() + f.GetDelayStateSize())),
            -1);
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(SameCoefficients(f.Running(s), running[s]));
}

// The five running coefficients move only while a1' differs from a1.
TEST(RampedPath, EqualA1HoldsAllRunningCoefficients)
{
  // One section realised from hand-made layouts: poles 0.5 +- 0.3j, then
  // 0.5 +- 0.6j (same a1 = 1, other a2), zeros and gain changed too.
  Dsp::ButterLowPass<2, 2> f;
  Dsp::LayoutSpace<2> first, second;
  first.AddPole({0.5, 0.3});
  first.AddPole({0.5, -0.3});
  first.AddZero({-1.0, 0.0});
  first.AddZero({-1.0, 0.0});
  first.SetNormal(0.0, 1.0);
  second.AddPole({0.5, 0.6});
  second.AddPole({0.5, -0.6});
  second.AddZero({1.0, 0.0});
  second.AddZero({1.0, 0.0});
  second.SetNormal(3.141592653589793, 0.5);

  RampedReference<double> ref;
  first.Realize(f);
  ASSERT_EQ(f.GetNumSections(), 1);
  std::vector<double> buf = Noise(2, 1), expected = buf;
  f.ProcessRamped(1, buf.data());
  ref.Process(f, 1, expected.data());
  const Dsp::Coefficients reached = f.Running(0);
  ASSERT_TRUE(SameCoefficients(reached, f.Designed(0)));

  second.Realize(f);
  ASSERT_EQ(f.Designed(0).a1, reached.a1);
  ASSERT_NE(f.Designed(0).a2, reached.a2);
  ASSERT_NE(f.Designed(0).b0, reached.b0);
  buf = Noise(2 * 50, 2);
  expected = buf;
  f.ProcessRamped(50, buf.data());
  ref.Process(f, 50, expected.data());
  EXPECT_TRUE(SameCoefficients(f.Running(0), reached));
  EXPECT_EQ(FirstDifference(buf, expected), -1);
}

// NaN never equals a1: the coefficients keep moving (and stay NaN; the
// library does not recover a filter from such a design).
TEST(RampedPath, NotANumberCountsAsDifferent)
{
  Dsp::ButterLowPass<2, 2> f;
  Dsp::LayoutSpace<2> nan;
  nan.AddPole({std::numeric_limits<double>::quiet_NaN(), 0.5});
  nan.AddZero({-1.0, 0.0});
  nan.AddZero({-1.0, 0.0});
  nan.Realize(f);
  ASSERT_TRUE(std::isnan(f.Designed(0).a1));
  std::vector<double> buf = Noise(2 * 8, 3), expected = buf;
  RampedReference<double> ref;
  f.ProcessRamped(8, buf.data());
  ref.Process(f, 8, expected.data());
  EXPECT_TRUE(std::isnan(f.Running(0).a1));
  EXPECT_TRUE(std::isnan(f.Running(0).b2));
  EXPECT_TRUE(std::isnan(buf[0]));
  // A valid design afterwards: a1' (NaN) still differs, so all five move on.
  f.Setup(MakeSpec(2, 0.1));
  ref.Process(f, 8, expected.data());
  f.ProcessRamped(8, buf.data());
  EXPECT_TRUE(std::isnan(f.Running(0).a1));
  EXPECT_TRUE(std::isnan(ref.Running(0)[0]));
}

// 1e-18 enters every section input besides the 1e-25, so the low-pass settles
// 1e7 times higher than on the plain path.
TEST(RampedPath, SilenceSettlesOnTheOffsetConstant)
{
  using dsptest::SilenceFixedPoint;
  const double fc = 50.0 / 44100.0;
  Dsp::ButterLowPass<8, 2> lp;
  Dsp::ButterHighPass<8, 2> hp;
  lp.Setup(MakeSpec(8, fc));
  hp.Setup(MakeSpec(8, fc));
  std::vector<double> l(2 * 512), h(2 * 512);
  for (int block = 0; block < 400; ++block)
  {
    std::fill(l.begin(), l.end(), 0.0);
    std::fill(h.begin(), h.end(), 0.0);
    lp.ProcessRamped(512, l.data());
    hp.ProcessRamped(512, h.data());
  }
  const double settled = l.back();
  EXPECT_NEAR(settled, 4.95e-4, 0.01e-4);
  EXPECT_NEAR(settled, static_cast<double>(SilenceFixedPoint(lp, 1e-18L + 1e-25L)), 1e-6 * settled);
  EXPECT_EQ(l[l.size() - 2], settled);
  EXPECT_LT(std::abs(h.back()), 1e-20);
}

TEST(RampedPath, ChosenOnlyOnWindowsWithSse3AndTwoChannels)
{
#ifdef _WIN32
  const bool expected = Dsp::GetCpu().hasSSE3;
#else
  const bool expected = false;
#endif
  EXPECT_EQ((Dsp::ButterLowPass<4, 2>().UsesRampedPath()), expected);
  EXPECT_EQ((Dsp::ButterHighPass<8, 2>().UsesRampedPath()), expected);
  EXPECT_FALSE((Dsp::ButterLowPass<4, 1>().UsesRampedPath()));
  EXPECT_FALSE((Dsp::ButterLowPass<4, 3>().UsesRampedPath()));
}

}  // namespace
