// The audio routine: glides, band split, gains, routing, bypass and mix.

#include "../common/Butterworth.h"
#include "Harness.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
// The smoothing coefficient from its definition: whole blocks per second, the glide time constant.
double Coefficient(int sampleRate, int frames)
{
  const int q = sampleRate / frames;
  return std::exp(-1.0 / (q * kGlideSeconds));
}

using Pairs = std::array<std::array<std::vector<double>, 2>, kNumOutputPairs>;

Pairs PairsOf(const Harness::Block& b)
{
  Pairs p;
  for (int k = 0; k < kNumOutputPairs; ++k) p[k] = {b.out[2 * k], b.out[2 * k + 1]};
  return p;
}
}  // namespace

TEST(AudioCoefficient, FollowsTheIntegerQuotient)
{
  struct Case
  {
    double rate;
    int frames;
    double rounded;
  } cases[] = {{44100, 512, 0.0977266}, {44100, 64, 0.7480573}, {48000, 256, 0.3431736}, {44100, 50000, 0.0}};
  for (const Case& c : cases)
  {
    Harness h(c.rate, c.frames);
    h.RunSilence(c.frames);
    const double coeff = h.probe.Smoother(kGainLow).mCoeff;
    EXPECT_EQ(coeff, Coefficient(static_cast<int>(c.rate), c.frames)) << c.rate << "/" << c.frames;
    EXPECT_NEAR(coeff, c.rounded, 5e-8);
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(h.probe.Smoother(i).mCoeff, coeff) << i;
  }
}

TEST(AudioGlide, BandsFadeInFromSilenceAfterConstruction)
{
  struct Case
  {
    int frames;
    double expected[3];
  } cases[] = {{512, {0.9023, 0.9904, 0.9991}}, {64, {0.2519, 0.4404, 0.5814}}};
  for (const Case& c : cases)
  {
    Harness h(44100, c.frames);
    const double c0 = Coefficient(44100, c.frames);
    for (int block = 0; block < 3; ++block)
    {
      h.RunSilence(c.frames);
      for (int band : {kGainLow, kGainMid, kGainHigh})
        EXPECT_NEAR(h.probe.Smoother(band).mCurrent, c.expected[block], 5e-5) << c.frames << " block " << block;
      EXPECT_NEAR(h.probe.Smoother(kGainLow).mCurrent, 1.0 - std::pow(c0, block + 1), 1e-15);
    }
    // The crossovers sweep up the same way, designed at each glided value.
    const double lowTarget = 250.0 / 44100;
    EXPECT_NEAR(h.probe.Smoother(kLowFreq).mCurrent, lowTarget * (1.0 - std::pow(c0, 3)), 1e-17);
  }
}

TEST(AudioGlide, AMovingCrossoverRedesignsItsOwnFilters)
{
  Harness h;
  h.Settle();
  h.SetPlain(kLowFreq, 1000.0);
  h.RunSilence(512);
  const double glided = h.probe.Smoother(kLowFreq).mCurrent;
  EXPECT_GT(glided, 250.0 / 44100);
  EXPECT_LT(glided, 1000.0 / 44100);
  auto expectDesignedAt = [&](const Dsp::Cascade& f, int order) {
    Dsp::ButterLowPass<8, 2> expected;
    Dsp::Spec spec;
    spec.order = order;
    spec.sampleRate = 1.0;
    spec.cutoffFrequency = glided;
    expected.Setup(spec);
    ASSERT_EQ(f.GetNumSections(), order / 2);
    for (int s = 0; s < order / 2; ++s)
    {
      EXPECT_EQ(f.Designed(s).a1, expected.Designed(s).a1);
      EXPECT_EQ(f.Designed(s).b0, expected.Designed(s).b0);
    }
  };
  expectDesignedAt(h.probe.LowBandLP4(), 4);
  // The order-8 pair follows when it is switched to, at the glided cutoff.
  h.SetPlain(kLowSlope, 1.0);
  expectDesignedAt(h.probe.LowBandLP8(), 8);
  EXPECT_EQ(h.probe.Smoother(kHighFreq).mCurrent, h.probe.Smoother(kHighFreq).mTarget);
}

TEST(AudioGlide, ZeroFrameBlocksStepButWriteNothing)
{
  {
    // The very first block: coefficients still 0, every step lands on its target.
    Harness h;
    double* in[2] = {nullptr, nullptr};
    double* out[kNumOutputChannels] = {};
    h.plug->ProcessDoubleReplacing(in, out, 0);
    EXPECT_EQ(h.probe.Smoother(kGainLow).mCoeff, 0.0);
    EXPECT_EQ(h.probe.Smoother(kGainLow).mCurrent, 1.0);
    EXPECT_EQ(h.probe.Smoother(kLowFreq).mCurrent, h.probe.Smoother(kLowFreq).mTarget);
  }
  Harness h(44100, 512);
  h.RunSilence(512);
  const ParamSmoother gain = h.probe.Smoother(kGainMid);
  h.SetPlain(kMidOn, 0.0);
  Harness::Block b = h.RunSilence(0);
  EXPECT_EQ(h.probe.Smoother(kGainMid).mCurrent, gain.mCurrent);  // an off band holds still
  EXPECT_EQ(h.probe.Smoother(kGainMid).mCoeff, gain.mCoeff);
  EXPECT_GT(h.probe.Smoother(kGainLow).mCurrent, gain.mCurrent);  // the others took their step
  for (auto& ch : b.out) EXPECT_TRUE(ch.empty());
}

TEST(AudioRouting, OutputPairsCarryTheirBandsTheMixAndTheBypass)
{
  // The bands alone, each through a plug-in with only that band on.
  auto bandAlone = [](int band, const std::array<std::vector<double>, 2>& x) {
    Harness h;
    for (int b : {kLowOn, kMidOn, kHighOn}) h.SetPlain(b, b == band ? 1.0 : 0.0);
    h.Settle();
    return PairsOf(h.Run(x))[0];
  };
  const auto x = Harness::Noise(512, 42);
  const std::array<std::vector<double>, 2> bands[kNumBands] = {bandAlone(kLowOn, x), bandAlone(kMidOn, x),
                                                               bandAlone(kHighOn, x)};

  struct Case
  {
    const char* what;
    double routes[kNumBands];  // plain values as a restored state brings them
    bool on[kNumBands];
    double mixPercent;
    bool bypass;
  } cases[] = {
    {"all on the main output", {0, 0, 0}, {true, true, true}, 100, false},
    {"one band per output", {1, 2, 3}, {true, true, true}, 100, false},
    {"two bands share output 2", {2, 0, 2}, {true, true, true}, 100, false},
    {"routes outside 1..3 go to the main output", {-1, 7, 3.9}, {true, true, true}, 100, false},
    {"an off band is silent", {1, 2, 3}, {true, false, true}, 100, false},
    {"dry only", {1, 0, 3}, {true, true, true}, 0, false},
    {"half wet", {1, 0, 3}, {true, true, true}, 50, false},
    {"bypass, wet", {1, 2, 3}, {true, true, true}, 100, true},
    {"bypass, half", {1, 2, 3}, {true, true, true}, 50, true},
    {"bypass, dry", {1, 2, 3}, {true, true, true}, 0, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Harness h;
    for (int b = 0; b < kNumBands; ++b)
    {
      h.SetPlain(kBandParams[b].out, c.routes[b]);
      h.SetPlain(kBandParams[b].on, c.on[b] ? 1.0 : 0.0);
    }
    h.SetPlain(kDryWet, c.mixPercent);
    h.SetPlain(kBypass, c.bypass ? 1.0 : 0.0);
    h.Settle();
    const Pairs got = PairsOf(h.Run(x));

    const double m = c.mixPercent / 100.0;
    for (int k = 0; k < kNumOutputPairs; ++k)
      for (int ch = 0; ch < 2; ++ch)
        for (size_t s = 0; s < 512; ++s)
        {
          double wet = 0.0;
          if (c.bypass)
            wet = x[ch][s];
          else
            for (int b = 0; b < kNumBands; ++b)
            {
              const int r = IParam::TruncToInt(c.routes[b]);
              if (c.on[b] && (r >= 1 && r < kNumOutputPairs ? r : 0) == k) wet += bands[b][ch][s];
            }
          const double expected = m * wet + (k == 0 ? (1.0 - m) * x[ch][s] : 0.0);
          ASSERT_NEAR(got[k][ch][s], expected, 1e-12) << "pair " << k << " channel " << ch << " sample " << s;
        }
  }
}

TEST(AudioRouting, SharedInputAndOutputMemoryGivesTheSameResult)
{
  Harness apart, inPlace;
  for (Harness* h : {&apart, &inPlace})
  {
    h->SetPlain(kLowOut, 1);
    h->SetPlain(kDryWet, 70);
  }
  for (int block = 0; block < 5; ++block)
  {
    auto x = Harness::Noise(256, 100 + block);
    Harness::Block expected = apart.Run(x);
    std::array<std::vector<double>, kNumOutputChannels> out;
    for (auto& ch : out) ch.assign(256, 0.0);
    out[0] = x[0];
    out[1] = x[1];
    double* in[2] = {out[0].data(), out[1].data()};
    double* outs[kNumOutputChannels];
    for (int c = 0; c < kNumOutputChannels; ++c) outs[c] = out[c].data();
    inPlace.plug->ProcessDoubleReplacing(in, outs, 256);
    for (int c = 0; c < kNumOutputChannels; ++c)
      ASSERT_EQ(out[c], expected.out[c]) << "block " << block << " channel " << c;
  }
}

TEST(AudioSlope, TheUnselectedPairResumesFromItsOldState)
{
  // Low band alone on the main output: it depends only on the low crossover's filters.
  auto lowOnly = [] {
    auto h = std::make_unique<Harness>();
    h->SetPlain(kMidOn, 0);
    h->SetPlain(kHighOn, 0);
    h->Settle();
    return h;
  };
  auto switched = lowOnly(), straight = lowOnly();
  const auto a = Harness::Noise(512, 1), b = Harness::Noise(512, 2), c = Harness::Noise(512, 3);
  switched->Run(a);
  straight->Run(a);
  switched->SetPlain(kLowSlope, 1);
  switched->Run(b);  // the order-4 pair stands still meanwhile
  switched->SetPlain(kLowSlope, 0);
  EXPECT_EQ(switched->Run(c).out, straight->Run(c).out);
}

TEST(AudioResponse, BandsSumToTheAnalyticCrossover)
{
  struct Case
  {
    double rate;
    int lowSlope, highSlope;
  } cases[] = {{44100, 0, 0}, {44100, 1, 1}, {48000, 0, 1}, {96000, 1, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, slopes " + std::to_string(c.lowSlope) + std::to_string(c.highSlope));
    Harness h(c.rate, 512);
    h.SetPlain(kLowSlope, c.lowSlope);
    h.SetPlain(kHighSlope, c.highSlope);
    // Silence settles at the small offset the filters' constants leave (larger on the
    // ramped path); the impulse response is what comes on top of it.
    h.Settle();
    const double settled = h.RunSilence(512).out[0].back();
    ASSERT_NEAR(h.RunSilence(512).out[0].back(), settled, 1e-12);  // at rest
    constexpr int kLen = 16384;
    std::vector<double> response;
    for (int offset = 0; offset < kLen; offset += 512)
    {
      auto x = std::array<std::vector<double>, 2>{std::vector<double>(512), std::vector<double>(512)};
      if (offset == 0) x[0][0] = 1.0;
      Harness::Block b = h.Run(x);
      for (double s : b.out[0]) response.push_back(s - settled);
    }
    const int lowOrder = c.lowSlope ? 8 : 4, highOrder = c.highSlope ? 8 : 4;
    const double lowFc = 250.0 / static_cast<int>(c.rate), highFc = 2500.0 / static_cast<int>(c.rate);
    for (double hz : {20.0, 120.0, 250.0, 600.0, 1500.0, 2500.0, 5000.0, 12000.0})
    {
      using butterworth::Response;
      const double w = 2 * butterworth::kPi * hz / c.rate;
      const std::complex<double> expected = Response(lowOrder, lowFc, w, false) +
                                            Response(lowOrder, lowFc, w, true) * Response(highOrder, highFc, w, false) +
                                            Response(highOrder, highFc, w, true);
      std::complex<double> measured = 0;
      for (int s = 0; s < kLen; ++s) measured += response[s] * std::polar(1.0, -w * s);
      EXPECT_NEAR(std::abs(measured - expected), 0.0, 1e-6) << hz << " Hz";
    }
  }
}

TEST(AudioEdge, ACrossoverAtOrAboveNyquistStaysBounded)
{
  for (double rate : {32000.0, 22050.0, 8000.0})
  {
    Harness h(rate, 256);
    h.SetPlain(kHighFreq, 18000);
    h.SetPlain(kLowFreq, 5000);
    h.SetPlain(kHighSlope, 1);
    double peak = 0;
    for (int block = 0; block < 200; ++block)
    {
      Harness::Block b = h.Run(Harness::Noise(256, block));
      for (auto& ch : b.out)
        for (double s : ch)
        {
          ASSERT_TRUE(std::isfinite(s)) << rate;
          peak = std::max(peak, std::fabs(s));
        }
    }
    EXPECT_LT(peak, 10.0) << rate;
  }
}

TEST(AudioEdge, BlocksLongerThanTheRateLandEveryGlide)
{
  Harness h(8000, 16384);
  h.SetPlain(kGainLow, -12);
  h.RunSilence(9000);
  EXPECT_EQ(h.probe.Smoother(kGainLow).mCoeff, 0.0);
  EXPECT_EQ(h.probe.Smoother(kGainLow).mCurrent, h.probe.Smoother(kGainLow).mTarget);
  EXPECT_EQ(h.probe.Smoother(kLowFreq).mCurrent, h.probe.Smoother(kLowFreq).mTarget);
}
