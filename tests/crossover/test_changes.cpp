// Parameter changes and the sample-rate reset turned into processing state.

#include "Harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
using LP4 = Dsp::ButterLowPass<4, 2>;
using LP8 = Dsp::ButterLowPass<8, 2>;
using HP4 = Dsp::ButterHighPass<4, 2>;
using HP8 = Dsp::ButterHighPass<8, 2>;

// Every designed coefficient of the eight filters, for before/after comparisons.
std::vector<double> Designs(TalvorVeskarProbe& p)
{
  // Each section adds five numbers to one flat list, filter after filter in the order of the add
  // calls, so two lists taken at different times can be compared with ==.
  std::vector<double> all;
  auto add = [&](const Dsp::Cascade& f) {
    for (int s = 0; s < f.GetNumSections(); ++s)
    {
      const Dsp::Coefficients& c = f.Designed(s);
      all.insert(all.end(), {c.a1, c.a2, c.b0, c.b1, c.b2});
    }
  };
  add(p.LowBandLP4());
  add(p.LowBandLP8());
  add(p.HighBandHP4());
  add(p.HighBandHP8());
  add(p.MidBandLP4());
  add(p.MidBandLP8());
  add(p.MidBandHP4());
  add(p.MidBandHP8());
  return all;
}

// The design the plug-in must hold for a crossover at fc.
template <class Filter>
std::vector<double> FreshDesign(int order, double fc)
{
  // The rate is set to 1, so the cutoff goes in as a fraction of the sample rate: 1234 Hz at 44100
  // Hz is passed as about 0.02798. The order of the numbers matches DesignOf, which lets the two
  // lists be compared exactly.
  Filter f;
  Dsp::Spec spec;
  spec.order = order;
  spec.sampleRate = 1.0;
  spec.cutoffFrequency = fc;
  f.Setup(spec);
  std::vector<double> all;
  for (int s = 0; s < f.GetNumSections(); ++s)
  {
    const Dsp::Coefficients& c = f.Designed(s);
    all.insert(all.end(), {c.a1, c.a2, c.b0, c.b1, c.b2});
  }
  return all;
}

template <class Filter>
std::vector<double> DesignOf(const Filter& f)
{
  std::vector<double> all;
  for (int s = 0; s < f.GetNumSections(); ++s)
  {
    const Dsp::Coefficients& c = f.Designed(s);
    all.insert(all.end(), {c.a1, c.a2, c.b0, c.b1, c.b2});
  }
  return all;
}

// A copy of the parameter-driven state, taken by value so that it outlives later changes. Flags,
// routes and smoothers are compared byte by byte, so a glide that moved by one unit in the last
// place counts as a change. The audio history inside the filters is not part of it.
struct Snapshot
{
  explicit Snapshot(TalvorVeskarProbe& p)
    : on{p.LowOn(), p.MidOn(), p.HighOn()},
      routes{p.LowOut(),    p.MidOut(),  p.HighOut(),  p.LowSlope(),
             p.HighSlope(), p.LowFreq(), p.HighFreq(), p.SampleRateInt()},
      mix(p.Mix()),
      bypass(p.Bypass()),
      designs(Designs(p))
  {
    for (int i = 0; i < kNumParams; ++i) smoothers[i] = p.Smoother(i);
  }
  bool operator==(const Snapshot& o) const
  {
    return std::memcmp(on, o.on, sizeof(on)) == 0 && std::memcmp(routes, o.routes, sizeof(routes)) == 0 &&
           mix == o.mix && bypass == o.bypass && designs == o.designs &&
           std::memcmp(smoothers, o.smoothers, sizeof(smoothers)) == 0;
  }
  bool on[kNumBands];
  int routes[8];
  double mix;
  bool bypass;
  std::vector<double> designs;
  ParamSmoother smoothers[kNumParams];
};
}  // namespace

// OnParamChange is called directly, without SetPlain, so no parameter value is written first.
// Bypass has index 14, which makes 15 the nearest index past it.
TEST(ParamChange, IndicesOutsideTheSetChangeNothing)
{
  Harness h;
  Snapshot before(h.probe);
  for (int idx : {-1, 15, 1000, -1000}) h.plug->OnParamChange(idx);
  EXPECT_TRUE(Snapshot(h.probe) == before);
}

TEST(ParamChange, EachParameterReachesItsState)
{
  Harness h;
  struct Case
  {
    int idx;
    double plain;
    std::function<bool(TalvorVeskarProbe&)> holds;
    const char* what;
  } cases[] = {
    {kGainLow, 0.0, [](auto& p) { return p.Smoother(kGainLow).mTarget == 1.0; }, "0 dB is exactly 1"},
    {kGainMid, -60.0, [](auto& p) { return std::fabs(p.Smoother(kGainMid).mTarget - 0.001) < 1e-8; }, "-60 dB"},
    {kGainHigh, 20.0, [](auto& p) { return std::fabs(p.Smoother(kGainHigh).mTarget - 9.9999999999995) < 1e-12; },
     "+20 dB"},
    {kLowOn, 0.0, [](auto& p) { return !p.LowOn(); }, "low off"},
    {kMidOn, 0.5, [](auto& p) { return p.MidOn(); }, "a restored 0.5 is on"},
    {kHighOn, 0.0, [](auto& p) { return !p.HighOn(); }, "high off"},
    {kLowOut, 2.7, [](auto& p) { return p.LowOut() == 2; }, "2.7 routes to output 2"},
    {kMidOut, 3.0, [](auto& p) { return p.MidOut() == 3; }, "mid to output 3"},
    {kHighOut, 1.0, [](auto& p) { return p.HighOut() == 1; }, "high to output 1"},
    {kLowSlope, 0.5, [](auto& p) { return p.LowSlope() == 0; }, "0.5 keeps 24 dB/oct"},
    {kHighSlope, 1.0, [](auto& p) { return p.HighSlope() == 1; }, "48 dB/oct"},
    {kLowFreq, 250.9, [](auto& p) { return p.LowFreq() == 250; }, "250.9 Hz is 250"},
    {kDryWet, 50.5, [](auto& p) { return p.Mix() == 0.505; }, "50.5 % mixes 0.505"},
    {kDryWet, 0.0, [](auto& p) { return p.Mix() == 0.0; }, "dry"},
    {kDryWet, 100.0, [](auto& p) { return p.Mix() == 1.0; }, "wet"},
    {kBypass, 1.0, [](auto& p) { return p.Bypass(); }, "bypass on"},
  };
  for (const Case& c : cases)
  {
    h.SetPlain(c.idx, c.plain);
    EXPECT_TRUE(c.holds(h.probe)) << c.what;
  }
}

// Targets are compared exactly, so the division must use the rate cut to a whole number: at
// 44100.9 Hz the low crossover is 250 / 44100. A later cutoff change has to divide by the same
// whole rate.
TEST(ParamChange, CrossoverTargetsAreFractionsOfTheIntegerRate)
{
  Harness h(44100.0);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mTarget, 0.005668934240362812);
  h.SetRate(48000.0);
  EXPECT_EQ(h.probe.Smoother(kHighFreq).mTarget, 0.052083333333333336);
  h.SetRate(44100.9);
  EXPECT_EQ(h.probe.SampleRateInt(), 44100);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mTarget, 250.0 / 44100.0);
  h.SetPlain(kHighFreq, 1000.0);
  EXPECT_EQ(h.probe.Smoother(kHighFreq).mTarget, 1000.0 / 44100.0);
}

// The low crossover drives two filters, the low band's low-pass and the middle band's high-pass,
// and both must follow. No audio runs between change and check, so the designs are made for the
// new target at once, not for where the glide stands.
TEST(ParamChange, ACrossoverChangeDesignsItsRunningPairAndASlopeSwitchTheOther)
{
  Harness h;
  const double fc = 1234.0 / 44100.0;
  std::vector<double> highBefore = DesignOf(h.probe.HighBandHP4());
  h.SetPlain(kLowFreq, 1234.0);
  EXPECT_EQ(DesignOf(h.probe.LowBandLP4()), FreshDesign<LP4>(4, fc));
  EXPECT_EQ(DesignOf(h.probe.MidBandHP4()), FreshDesign<HP4>(4, fc));
  EXPECT_EQ(DesignOf(h.probe.HighBandHP4()), highBefore);

  // The other order is designed when it is switched to, at the same cutoff.
  h.SetPlain(kLowSlope, 1.0);
  EXPECT_EQ(DesignOf(h.probe.LowBandLP8()), FreshDesign<LP8>(8, fc));
  EXPECT_EQ(DesignOf(h.probe.MidBandHP8()), FreshDesign<HP8>(8, fc));
  EXPECT_EQ(DesignOf(h.probe.HighBandHP4()), highBefore);

  // Back again: the order-4 pair already stands there and keeps its design.
  std::vector<double> before = Designs(h.probe);
  h.SetPlain(kLowSlope, 0.0);
  EXPECT_EQ(Designs(h.probe), before);
  EXPECT_EQ(DesignOf(h.probe.LowBandLP4()), FreshDesign<LP4>(4, fc));
}

TEST(Reset, RepeatsExactlyAndKeepsTheGlidesWhereTheyAre)
{
  Harness h(48000.0);
  h.RunSilence(256);
  // This first reset may still change something after the audio has run; the second, at the same
  // rate, must change nothing.
  h.SetRate(48000.0);
  Snapshot once(h.probe);
  h.SetRate(48000.0);
  EXPECT_TRUE(Snapshot(h.probe) == once);

  // The target jumps to the new fraction, 250 / 96000, but the glide goes on from the fraction
  // where it stood.
  const double lowCurrent = h.probe.Smoother(kLowFreq).mCurrent;
  h.SetRate(96000.0);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mTarget, 250.0 / 96000.0);
  EXPECT_EQ(h.probe.Smoother(kHighFreq).mTarget, 2500.0 / 96000.0);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mCurrent, lowCurrent);
  EXPECT_EQ(DesignOf(h.probe.LowBandLP4()), FreshDesign<LP4>(4, 250.0 / 96000.0));
}

TEST(Reset, ARateBelowOneHertzDividesByNothing)
{
  Harness h(44100.0);
  // A rate of 0.5 Hz is cut to 0, which can't be divided by. The old target, 250 / 44100, must
  // then stay, while the new 300 Hz is still stored.
  const ParamSmoother lowBefore = h.probe.Smoother(kLowFreq);
  h.SetRate(0.5);
  EXPECT_EQ(h.probe.SampleRateInt(), 0);
  h.SetPlain(kLowFreq, 300.0);
  EXPECT_EQ(h.probe.LowFreq(), 300);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mTarget, lowBefore.mTarget);  // left to a usable rate
  Harness::Block b = h.Run(Harness::Noise(64, 1));
  for (auto& ch : b.out)
    for (double s : ch) ASSERT_TRUE(std::isfinite(s));
  // The stored 300 Hz takes effect here: the reset computes the target from the kept cutoff, with
  // no new parameter change.
  h.SetRate(44100.0);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mTarget, 300.0 / 44100.0);
}
