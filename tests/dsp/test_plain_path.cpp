// The plain path and the fused split: bit-exact against a sample-by-sample
// reference, measured responses, state across blocks and designs, silence.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <tuple>
#include <vector>

#include "dsp/Dsp.h"
#include "tests/common/Butterworth.h"
#include "tests/dsp/reference.h"

namespace
{

using dsptest::FirstDifference;
using dsptest::MakeSpec;
using dsptest::Noise;
using dsptest::PlainReference;

const size_t kBlocks[] = {0, 1, 3, 64, 513, 2, 0, 200};

std::vector<double> State(Dsp::CascadeFilter const& f)
{
  return std::vector<double>(f.GetDelayState(), f.GetDelayState() + f.GetDelayStateSize());
}

void ExpectStateMatches(Dsp::CascadeFilter const& f, PlainReference const& ref)
{
  for (int c = 0; c < f.GetNumChannels(); ++c)
    for (int s = 0; s < f.GetNumSections(); ++s)
    {
      EXPECT_TRUE(dsptest::SameBits(f.PlainDelay(c, s).w1, ref.W1(c, s)));
      EXPECT_TRUE(dsptest::SameBits(f.PlainDelay(c, s).w2, ref.W2(c, s)));
    }
}

// Runs blocks of kBlocks through `f` and a reference, redesigning between
// blocks as a glide does; every sample must match bit for bit.
template <class Filter>
void CheckAgainstReference(int order, std::vector<double> const& cutoffs)
{
  Filter f;
  PlainReference ref(2);
  f.Setup(MakeSpec(order, cutoffs[0]));
  uint32_t seed = 1;
  size_t i = 0;
  for (size_t frames : kBlocks)
  {
    f.Setup(MakeSpec(order, cutoffs[i++ % cutoffs.size()]));
    std::vector<double> buf = Noise(2 * frames, seed++);
    std::vector<double> expected = buf;
    ref.Process(f, frames, expected.data());
    f.ProcessPlain(frames, buf.data(), 0);
    ASSERT_EQ(FirstDifference(buf, expected), -1) << "block of " << frames;
  }
  ExpectStateMatches(f, ref);
}

TEST(PlainPath, IsBitExactAcrossBlocksAndRedesigns)
{
  const std::vector<double> glide = {0.01, 0.0102, 0.011, 0.2, 0.0005, 0.45};
  CheckAgainstReference<Dsp::ButterLowPass<4, 2>>(4, glide);
  CheckAgainstReference<Dsp::ButterLowPass<8, 2>>(8, glide);
  CheckAgainstReference<Dsp::ButterHighPass<4, 2>>(4, glide);
  CheckAgainstReference<Dsp::ButterHighPass<8, 2>>(8, glide);
}

// Windows builds take the ramped path on processors with SSE3, every other build the plain one.
TEST(PlainPath, ProcessIITakesTheBuildsPath)
{
#if defined(_WIN32)
  const bool ramped = Dsp::GetCpu().hasSSE3;
#else
  const bool ramped = false;
#endif
  EXPECT_EQ((Dsp::ButterLowPass<4, 2>().UsesRampedPath()), ramped);
  EXPECT_FALSE((Dsp::ButterLowPass<4, 1>().UsesRampedPath()));  // two channels only
}

// Orders the kernels have no special code for go through the general loop.
TEST(PlainPath, OtherOrdersAndChannelCounts)
{
  const std::vector<double> cutoffs = {0.05, 0.3};
  CheckAgainstReference<Dsp::ButterLowPass<2, 2>>(2, cutoffs);
  CheckAgainstReference<Dsp::ButterHighPass<6, 2>>(6, cutoffs);
  CheckAgainstReference<Dsp::ButterLowPass<12, 2>>(12, cutoffs);

  Dsp::ButterLowPass<4, 3> three;
  PlainReference ref(3);
  three.Setup(MakeSpec(4, 0.07));
  std::vector<double> buf = Noise(3 * 100, 9), expected = buf;
  ref.Process(three, 100, expected.data());
  three.ProcessPlain(100, buf.data(), 0);
  EXPECT_EQ(FirstDifference(buf, expected), -1);
}

TEST(PlainPath, SkipLeavesTheGapsAlone)
{
  for (int skip : {1, 3})
  {
    Dsp::ButterHighPass<8, 2> f;
    PlainReference ref(2);
    f.Setup(MakeSpec(8, 0.1));
    const size_t frames = 77;
    std::vector<double> buf = Noise(frames * (2 + skip), 4), expected = buf;
    ref.Process(f, frames, expected.data(), skip);
    f.ProcessPlain(frames, buf.data(), skip);
    EXPECT_EQ(FirstDifference(buf, expected), -1) << "skip " << skip;
  }
}

TEST(PlainPath, FloatSamplesAreFilteredInDouble)
{
  Dsp::ButterLowPass<8, 2> f, g;
  f.Setup(MakeSpec(8, 0.03));
  g.Setup(MakeSpec(8, 0.03));
  std::vector<double> d = Noise(2 * 300, 8);
  std::vector<float> s(d.size());
  for (size_t i = 0; i < d.size(); ++i) d[i] = s[i] = static_cast<float>(d[i]);
  f.ProcessPlain(300, s.data(), 0);
  g.ProcessPlain(300, d.data(), 0);
  for (size_t i = 0; i < d.size(); ++i) ASSERT_EQ(s[i], static_cast<float>(d[i])) << i;
}

// --- the fused split -----------------------------------------------------------

struct Bank
{
  Dsp::ButterLowPass<4, 2> lp4a, lp4d;
  Dsp::ButterLowPass<8, 2> lp8a, lp8d;
  Dsp::ButterHighPass<4, 2> hp4b, hp4c;
  Dsp::ButterHighPass<8, 2> hp8b, hp8c;

  // a: low-pass at the low cutoff, b: high-pass at the high cutoff,
  // c: high-pass at the low cutoff, d: low-pass at the high cutoff.
  Dsp::PoleFilter& A(int order) { return order == 4 ? static_cast<Dsp::PoleFilter&>(lp4a) : lp8a; }
  Dsp::PoleFilter& B(int order) { return order == 4 ? static_cast<Dsp::PoleFilter&>(hp4b) : hp8b; }
  Dsp::PoleFilter& C(int order) { return order == 4 ? static_cast<Dsp::PoleFilter&>(hp4c) : hp8c; }
  Dsp::PoleFilter& D(int order) { return order == 4 ? static_cast<Dsp::PoleFilter&>(lp4d) : lp8d; }

  void Design(int lowOrder, int highOrder, double low, double high)
  {
    A(lowOrder).Setup(MakeSpec(lowOrder, low));
    C(lowOrder).Setup(MakeSpec(lowOrder, low));
    B(highOrder).Setup(MakeSpec(highOrder, high));
    D(highOrder).Setup(MakeSpec(highOrder, high));
  }
};

enum class Alias
{
  kNone,
  kOutA,
  kOutB,
  kOutCD
};

struct SplitCase
{
  int lowOrder, highOrder;
  Alias alias;  // which output shares the input's memory
};

// What the blocks carry. Each kind runs on fresh filters: after Huge the
// state is infinite or not a number for good.
enum class Signal
{
  kNoise,
  kSilence,      // settles on the offset constants; high-passes on signed zeros
  kSubnormal,    // inputs below the normal range, mixed with signed zeros
  kSignedZeros,  // +0 and -0 only: the sign of every zero result depends on the order of operations
  kHuge,         // growing towards the top of the range, then overflowing to infinity and NaN
};

std::vector<double> Input(Signal kind, size_t frames, uint32_t seed, int block)
{
  std::vector<double> v = Noise(2 * frames, seed);
  for (size_t i = 0; i < v.size(); ++i)
  {
    switch (kind)
    {
      case Signal::kNoise: break;
      case Signal::kSilence: v[i] = 0.0; break;
      case Signal::kSubnormal:
        v[i] = i % 3 == 0 ? std::copysign(0.0, v[i]) : v[i] * 1e-310 * (i % 5 == 0 ? 1e-13 : 1.0);
        break;
      case Signal::kSignedZeros: v[i] = std::copysign(0.0, v[i]); break;
      case Signal::kHuge:
        v[i] = block < 4 ? v[i] * 1e290 : i % 7 == 0 ? std::copysign(DBL_MAX, v[i]) : v[i] * 1e305;
        break;
    }
  }
  return v;
}

const Dsp::SplitSimd kForms[] = {Dsp::SplitSimd::kSse2, Dsp::SplitSimd::kAvx, Dsp::SplitSimd::kAvx512};

class FusedSplit : public ::testing::TestWithParam<std::tuple<SplitCase, Dsp::SplitSimd>>
{
};

// Against four references and against the four ProcessII calls themselves,
// for every kind of signal, redesigning before every block.
TEST_P(FusedSplit, MatchesTheSequenceBitForBit)
{
  const SplitCase sc = std::get<0>(GetParam());
  const Dsp::SplitSimd simd = std::get<1>(GetParam());
  if (!Dsp::SplitSimdSupported(simd)) GTEST_SKIP() << "instruction set not available here";
  for (Signal kind : {Signal::kNoise, Signal::kSilence, Signal::kSubnormal, Signal::kSignedZeros, Signal::kHuge})
  {
    SCOPED_TRACE("signal kind " + std::to_string(static_cast<int>(kind)));
    Bank fused, sequential;
    // Where ProcessII takes the ramped path the split runs the four filters one after another.
    const bool plain = !fused.A(4).UsesRampedPath();
    PlainReference refA(2), refB(2), refC(2), refD(2);
    const double lows[] = {0.004, 0.0041, 0.02, 0.0001};
    const double highs[] = {0.1, 0.099, 0.3, 0.45};
    uint32_t seed = 100;
    int i = 0;
    for (size_t frames : kBlocks)
    {
      const double low = lows[i % 4], high = highs[i % 4];
      fused.Design(sc.lowOrder, sc.highOrder, low, high);
      sequential.Design(sc.lowOrder, sc.highOrder, low, high);

      const std::vector<double> in = Input(kind, frames, seed++, i++);
      std::vector<double> input = in, low1(2 * frames, 7.0), mid1(2 * frames, 7.0), high1(2 * frames, 7.0);
      double* outA = sc.alias == Alias::kOutA ? input.data() : low1.data();
      double* outB = sc.alias == Alias::kOutB ? input.data() : high1.data();
      double* outCD = sc.alias == Alias::kOutCD ? input.data() : mid1.data();
      Dsp::SplitProcessII(frames, input.data(), fused.A(sc.lowOrder), outA, fused.B(sc.highOrder), outB,
                          fused.C(sc.lowOrder), fused.D(sc.highOrder), outCD, simd);

      std::vector<double> low2 = in, mid2 = in, high2 = in;
      sequential.A(sc.lowOrder).ProcessII(frames, low2.data(), 0);
      sequential.C(sc.lowOrder).ProcessII(frames, mid2.data(), 0);
      sequential.B(sc.highOrder).ProcessII(frames, high2.data(), 0);
      sequential.D(sc.highOrder).ProcessII(frames, mid2.data(), 0);

      std::vector<double> low3 = in, mid3 = in, high3 = in;
      refA.Process(fused.A(sc.lowOrder), frames, low3.data());
      refC.Process(fused.C(sc.lowOrder), frames, mid3.data());
      refB.Process(fused.B(sc.highOrder), frames, high3.data());
      refD.Process(fused.D(sc.highOrder), frames, mid3.data());

      auto out = [&](double* p) { return std::vector<double>(p, p + 2 * frames); };
      ASSERT_EQ(FirstDifference(out(outA), low2), -1) << "low, block of " << frames;
      ASSERT_EQ(FirstDifference(out(outB), high2), -1) << "high, block of " << frames;
      ASSERT_EQ(FirstDifference(out(outCD), mid2), -1) << "mid, block of " << frames;
      if (!plain) continue;
      ASSERT_EQ(FirstDifference(low2, low3), -1);
      ASSERT_EQ(FirstDifference(high2, high3), -1);
      ASSERT_EQ(FirstDifference(mid2, mid3), -1);
    }
    for (auto pick : {&Bank::A, &Bank::C})
    {
      EXPECT_EQ(FirstDifference(State((fused.*pick)(sc.lowOrder)), State((sequential.*pick)(sc.lowOrder))), -1);
    }
    for (auto pick : {&Bank::B, &Bank::D})
    {
      EXPECT_EQ(FirstDifference(State((fused.*pick)(sc.highOrder)), State((sequential.*pick)(sc.highOrder))), -1);
    }
    if (plain)
    {
      ExpectStateMatches(fused.A(sc.lowOrder), refA);
      ExpectStateMatches(fused.D(sc.highOrder), refD);
    }
  }
}

std::string SplitCaseName(::testing::TestParamInfo<std::tuple<SplitCase, Dsp::SplitSimd>> const& info)
{
  static const char* const kAlias[] = {"", "_InputIsLow", "_InputIsHigh", "_InputIsMid"};
  static const char* const kSimd[] = {"_Auto", "_Sse2", "_Avx", "_Avx512"};
  SplitCase const& sc = std::get<0>(info.param);
  return "Low" + std::to_string(sc.lowOrder) + "High" + std::to_string(sc.highOrder) +
         kAlias[static_cast<int>(sc.alias)] + kSimd[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
  AllOrders, FusedSplit,
  ::testing::Combine(::testing::Values(SplitCase{4, 4, Alias::kNone}, SplitCase{4, 8, Alias::kNone},
                                       SplitCase{8, 4, Alias::kNone}, SplitCase{8, 8, Alias::kNone},
                                       SplitCase{8, 8, Alias::kOutA}, SplitCase{4, 8, Alias::kOutB},
                                       SplitCase{8, 4, Alias::kOutCD}),
                     ::testing::ValuesIn(kForms)),
  SplitCaseName);

// kAuto runs the widest supported form unless a test has chosen another;
// a chosen form the processor lacks runs as kAuto would.
TEST(FusedSplitForms, AutoTakesTheWidestSupportedFormOrTheChosenOne)
{
  Dsp::SplitSimd widest = Dsp::SplitSimd::kAuto;
  for (Dsp::SplitSimd simd : kForms)
    if (Dsp::SplitSimdSupported(simd)) widest = simd;
#if defined(__SSE2__)
  ASSERT_NE(widest, Dsp::SplitSimd::kAuto);
#endif
  EXPECT_EQ(Dsp::AutoSplitSimd(), widest);
  for (Dsp::SplitSimd simd : kForms)
  {
    Dsp::SetAutoSplitSimd(simd);
    EXPECT_EQ(Dsp::AutoSplitSimd(), Dsp::SplitSimdSupported(simd) ? simd : widest);
  }
  Dsp::SetAutoSplitSimd(Dsp::SplitSimd::kAuto);
  EXPECT_EQ(Dsp::AutoSplitSimd(), widest);
  // The wide forms exist on x86-64 only, the AVX-512 one not on Windows.
  const Dsp::VectorUnits units = Dsp::GetVectorUnits();
#if defined(__x86_64__)
  EXPECT_EQ(Dsp::SplitSimdSupported(Dsp::SplitSimd::kAvx), units.avx);
#else
  EXPECT_FALSE(Dsp::SplitSimdSupported(Dsp::SplitSimd::kAvx));
#endif
#if defined(__x86_64__) && !defined(_WIN32)
  EXPECT_EQ(Dsp::SplitSimdSupported(Dsp::SplitSimd::kAvx512), units.avx512vl);
#else
  EXPECT_FALSE(Dsp::SplitSimdSupported(Dsp::SplitSimd::kAvx512));
#endif
}

// Section counts the fused loop does not take (a filter not designed yet)
// still give the sequence's result.
TEST(FusedSplitFallback, UndesignedFilterPassesItsInput)
{
  Bank bank;
  if (bank.A(4).UsesRampedPath()) GTEST_SKIP() << "the ramped path does not fuse";
  bank.B(8).Setup(MakeSpec(8, 0.2));
  bank.C(4).Setup(MakeSpec(4, 0.01));
  const size_t frames = 50;
  const std::vector<double> in = Noise(2 * frames, 3);
  std::vector<double> low(2 * frames), mid(2 * frames), high(2 * frames);
  Dsp::SplitProcessII(frames, in.data(), bank.A(4), low.data(), bank.B(8), high.data(), bank.C(4), bank.D(8),
                      mid.data());
  EXPECT_EQ(FirstDifference(low, in), -1);
  std::vector<double> high2 = in, mid2 = in;
  PlainReference refB(2), refC(2);
  refB.Process(bank.B(8), frames, high2.data());
  refC.Process(bank.C(4), frames, mid2.data());
  EXPECT_EQ(FirstDifference(high, high2), -1);
  EXPECT_EQ(FirstDifference(mid, mid2), -1);
}

// --- state across designs and blocks ------------------------------------------

TEST(PlainPath, UndesignedFilterPassesSamplesUnchanged)
{
  Dsp::ButterHighPass<8, 2> f;
  const std::vector<double> in = Noise(2 * 100, 11);
  std::vector<double> buf = in;
  f.ProcessPlain(100, buf.data(), 0);
  EXPECT_EQ(FirstDifference(buf, in), -1);
  f.ProcessRamped(100, buf.data());
  EXPECT_EQ(FirstDifference(buf, in), -1);
}

TEST(PlainPath, RedesignAtUnchangedCutoffChangesNothing)
{
  Dsp::ButterLowPass<8, 2> redesigned, kept;
  redesigned.Setup(MakeSpec(8, 0.0071));
  kept.Setup(MakeSpec(8, 0.0071));
  for (uint32_t block = 0; block < 5; ++block)
  {
    redesigned.Setup(MakeSpec(8, 0.0071));
    std::vector<double> a = Noise(2 * 128, block), b = a;
    redesigned.ProcessPlain(128, a.data(), 0);
    kept.ProcessPlain(128, b.data(), 0);
    ASSERT_EQ(FirstDifference(a, b), -1) << "block " << block;
  }
}

// A redesign keeps the delay state: the output goes on from it, no restart.
TEST(PlainPath, RedesignKeepsDelayState)
{
  Dsp::ButterLowPass<4, 2> f;
  f.Setup(MakeSpec(4, 0.01));
  std::vector<double> buf(2 * 400, 1.0);
  f.ProcessPlain(400, buf.data(), 0);
  const std::vector<double> before = State(f);
  f.Setup(MakeSpec(4, 0.02));
  EXPECT_EQ(FirstDifference(State(f), before), -1);
  // The output goes on near the DC level; a cleared state would start from 0.
  std::vector<double> next(2 * 4, 1.0), fresh = next;
  f.ProcessPlain(4, next.data(), 0);
  Dsp::ButterLowPass<4, 2> cleared;
  cleared.Setup(MakeSpec(4, 0.02));
  cleared.ProcessPlain(4, fresh.data(), 0);
  EXPECT_GT(next[0], 0.5);
  EXPECT_LT(fresh[0], 0.01);
}

// A filter that sits out some blocks (its slope not selected) resumes from
// the state it stopped with, not from zero.
TEST(PlainPath, UnusedFilterResumesFromItsState)
{
  Dsp::ButterHighPass<4, 2> paused, neverPaused;
  Dsp::ButterHighPass<8, 2> other;
  paused.Setup(MakeSpec(4, 0.05));
  neverPaused.Setup(MakeSpec(4, 0.05));
  other.Setup(MakeSpec(8, 0.05));
  std::vector<double> a = Noise(2 * 64, 21), b = a;
  paused.ProcessPlain(64, a.data(), 0);
  neverPaused.ProcessPlain(64, b.data(), 0);
  // The other slope runs for a while; the paused pair is still redesigned.
  for (int block = 0; block < 3; ++block)
  {
    std::vector<double> c = Noise(2 * 64, 30 + block);
    other.ProcessPlain(64, c.data(), 0);
    paused.Setup(MakeSpec(4, 0.05));
  }
  a = Noise(2 * 64, 22);
  b = a;
  paused.ProcessPlain(64, a.data(), 0);
  neverPaused.ProcessPlain(64, b.data(), 0);
  EXPECT_EQ(FirstDifference(a, b), -1);
  Dsp::ButterHighPass<4, 2> fresh;
  fresh.Setup(MakeSpec(4, 0.05));
  std::vector<double> c = Noise(2 * 64, 22);
  fresh.ProcessPlain(64, c.data(), 0);
  EXPECT_NE(FirstDifference(a, c), -1) << "a cleared state would look like a fresh filter";
}

// --- measured responses ---------------------------------------------------------

TEST(PlainPath, SineAtCutoffComesOutThreeDecibelsDown)
{
  // Cutoff 1/64 of the sample rate: 4096 samples hold 64 whole periods.
  const double fc = 1.0 / 64.0;
  const size_t settle = 8192, window = 4096, frames = settle + window;
  Dsp::ButterLowPass<4, 2> lp4;
  Dsp::ButterLowPass<8, 2> lp8;
  Dsp::ButterHighPass<4, 2> hp4;
  Dsp::ButterHighPass<8, 2> hp8;
  Dsp::PoleFilter* filters[] = {&lp4, &lp8, &hp4, &hp8};
  const int orders[] = {4, 8, 4, 8};
  for (int i = 0; i < 4; ++i)
  {
    filters[i]->Setup(MakeSpec(orders[i], fc));
    std::vector<double> buf(2 * frames);
    for (size_t n = 0; n < frames; ++n)
    {
      buf[2 * n] = std::sin(2 * M_PI * fc * n);
      buf[2 * n + 1] = std::cos(2 * M_PI * fc * n);
    }
    filters[i]->ProcessPlain(frames, buf.data(), 0);
    for (int c = 0; c < 2; ++c)
    {
      std::complex<long double> acc = 0;
      for (size_t n = settle; n < frames; ++n)
        acc += static_cast<long double>(buf[2 * n + c]) *
               std::polar(1.0L, -2 * 3.141592653589793238L * fc * static_cast<long double>(n));
      const long double amplitude = 2 * std::abs(acc) / window;
      EXPECT_NEAR(20 * std::log10(amplitude), -3.0103L, 1e-6L) << "filter " << i << " channel " << c;
    }
  }
}

// The impulse response's spectrum against the analytic magnitude.
TEST(PlainPath, ImpulseResponseMatchesAnalyticMagnitude)
{
  const double fc = 0.07;
  const size_t frames = 4096;  // long enough for the response to die out at this cutoff
  Dsp::ButterLowPass<8, 2> lp;
  Dsp::ButterHighPass<8, 2> hp;
  lp.Setup(MakeSpec(8, fc));
  hp.Setup(MakeSpec(8, fc));
  std::vector<double> l(2 * frames, 0.0), h(2 * frames, 0.0);
  l[0] = l[1] = h[0] = h[1] = 1.0;
  lp.ProcessPlain(frames, l.data(), 0);
  hp.ProcessPlain(frames, h.data(), 0);
  const long double pi = 3.141592653589793238L;
  for (int i = 1; i < 64; ++i)
  {
    const long double w = pi * i / 64;
    std::complex<long double> sl = 0, sh = 0;
    for (size_t n = 0; n < frames; ++n)
    {
      const std::complex<long double> e = std::polar(1.0L, -w * static_cast<long double>(n));
      sl += static_cast<long double>(l[2 * n + 1]) * e;
      sh += static_cast<long double>(h[2 * n]) * e;
    }
    EXPECT_NEAR(std::abs(sl), butterworth::LowPassMagnitude<long double>(8, fc, w), 1e-9L)
      << "low-pass w " << (double)w;
    EXPECT_NEAR(std::abs(sh), butterworth::HighPassMagnitude<long double>(8, fc, w), 1e-9L)
      << "high-pass w " << (double)w;
  }
}

// --- silence ------------------------------------------------------------------------

// With silent input every section settles where w = (x + 1e-25) / (1 - a1 - a2):
// the output is 1e-25 times the sum over s of the DC gains of sections s..S-1.
TEST(PlainPath, SilenceSettlesOnTheOffsetConstant)
{
  using dsptest::SilenceFixedPoint;
  const double fc = 50.0 / 44100.0;
  Dsp::ButterLowPass<8, 2> lp;
  Dsp::ButterHighPass<8, 2> hp;
  lp.Setup(MakeSpec(8, fc));
  hp.Setup(MakeSpec(8, fc));
  const size_t frames = 200000;
  std::vector<double> l(2 * frames, 0.0), h(2 * frames, 0.0);
  lp.ProcessPlain(frames, l.data(), 0);
  hp.ProcessPlain(frames, h.data(), 0);
  const double settled = l[2 * frames - 2];
  EXPECT_NEAR(settled, 4.95e-11, 0.01e-11);
  EXPECT_NEAR(settled, static_cast<double>(SilenceFixedPoint(lp, 1e-25L)), 1e-6 * settled);
  EXPECT_EQ(l[2 * frames - 1], settled);
  EXPECT_EQ(h[2 * frames - 2], 0.0);
  EXPECT_EQ(h[2 * frames - 1], 0.0);
  // The constant grows steeply as the cutoff falls.
  Dsp::ButterLowPass<8, 2> lower;
  lower.Setup(MakeSpec(8, fc / 2));
  EXPECT_GT(SilenceFixedPoint(lower, 1e-25L), 50 * SilenceFixedPoint(lp, 1e-25L));
}

}  // namespace
