// Audio through the Windows module: the filters' second processing path (the
// one Windows takes on processors with SSE3), judged from the mathematics of
// the Butterworth design, and the 32-bit and 64-bit sample roads.

#include "../common/Butterworth.h"
#include "../common/Signals.h"
#include "WinHost.h"

#include <cpuid.h>

#include <cmath>
#include <complex>
#include <random>

using namespace Steinberg;
using namespace winhost;

namespace
{
bool ProcessorHasSse3()
{
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_max(0, nullptr) < 1) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  return (ecx & 1u) != 0;
}

// Where silence leaves an order-n Butterworth low-pass at fc when every
// section's intermediate value gets wOffset and its input inOffset each
// sample: per section w = (x + inOffset + wOffset) / (1 - a1 - a2) and
// y = (b0 + b1 + b2) w, the sections built from the design's mathematics
// (poles in realisation order, numerators 1 2 1, the normalisation on the first).
double SilenceLevel(int order, double fc, double inOffset, double wOffset)
{
  struct Section
  {
    double a1, a2, b0, b1, b2;
  };
  const int sections = order / 2;
  std::vector<Section> sec(static_cast<size_t>(sections));
  for (int k = 0; k < sections; ++k)
  {
    const butterworth::cplx p = butterworth::Pole(order, fc, k, false);
    sec[sections - 1 - k] = {2 * p.real(), -std::norm(p), 1, 2, 1};  // the pair nearest the real axis first
  }
  double gain = 1.0;
  for (const Section& s : sec) gain *= (1 - s.a1 - s.a2) / 4;
  sec[0].b0 *= gain;
  sec[0].b1 *= gain;
  sec[0].b2 *= gain;
  return tvtest::SilenceFixedPoint(
    sections, [&](int s) -> const Section& { return sec[s]; }, inOffset + wOffset);
}

template <class Sample>
void Silence(Instance& inst, int frames, int blocks)
{
  Instance::Block<Sample> block(frames);
  for (int i = 0; i < blocks; ++i) inst.Run(block);
}

void RouteBandsToOutputs123(Instance& inst)
{
  inst.controller->setParamNormalized(6, 1.0 / 3);  // low -> output 1
  inst.controller->setParamNormalized(7, 2.0 / 3);  // mid -> output 2
  inst.controller->setParamNormalized(8, 1.0);      // high -> output 3
}
}  // namespace

TEST(WindowsAudio, SilenceSettlesOnTheConstantOfTheSecondPath)
{
  // The low band's 48 dB/oct low-pass at 50 Hz, 44.1 kHz: its DC gain magnifies
  // what the sections add to silence. The second path adds 1e-18 to every
  // section's input besides the 1e-25 that both paths add.
  Instance inst;
  ASSERT_TRUE(inst.Ok());
  inst.Start(44100, 512, Vst::kSample64);
  RouteBandsToOutputs123(inst);
  inst.controller->setParamNormalized(9, 1.0);   // low slope 48 dB/oct
  inst.controller->setParamNormalized(11, 0.0);  // low crossover 50 Hz
  Silence<double>(inst, 512, 400);
  Instance::Block<double> block(512);
  inst.Run(block);

  const double fc = 50.0 / 44100;
  const double second = SilenceLevel(8, fc, 1e-18, 1e-25), first = SilenceLevel(8, fc, 0.0, 1e-25);
  ASSERT_NEAR(second, 4.95e-4, 0.01e-4);  // the mathematics agrees with itself
  ASSERT_NEAR(first, 4.95e-11, 0.01e-11);
  const double expected = ProcessorHasSse3() ? second : first;
  for (int c : {2, 3})
  {
    EXPECT_NEAR(block.out[c].back(), expected, 1e-6 * expected) << "output 1, channel " << c - 2;
    EXPECT_EQ(block.out[c].front(), block.out[c].back()) << "settled";
  }
  inst.Stop();
}

TEST(WindowsAudio, SettledBandsFollowTheAnalyticButterworthResponse)
{
  struct Case
  {
    double sampleRate;
    int order;  // both slopes
  } cases[] = {{44100, 4}, {96000, 8}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.sampleRate << " Hz, order " << c.order);
    Instance inst;
    ASSERT_TRUE(inst.Ok());
    inst.Start(c.sampleRate, 512, Vst::kSample64);
    RouteBandsToOutputs123(inst);
    const double slope = c.order == 8 ? 1.0 : 0.0;
    inst.controller->setParamNormalized(9, slope);
    inst.controller->setParamNormalized(10, slope);
    Silence<double>(inst, 512, 400);

    // What the constant offsets leave on each channel, subtracted from the
    // impulse response: in the settled state the filters are linear plus that.
    Instance::Block<double> quiet(512);
    inst.Run(quiet);
    double baseline[8];
    for (int ch = 0; ch < 8; ++ch) baseline[ch] = quiet.out[ch].back();

    constexpr int kLen = 16384;
    std::vector<std::vector<double>> response(8, std::vector<double>(kLen));
    for (int offset = 0; offset < kLen; offset += 512)
    {
      Instance::Block<double> block(512);
      if (offset == 0) block.in[0][0] = block.in[1][0] = 1.0;
      inst.Run(block);
      for (int ch = 0; ch < 8; ++ch)
        for (int s = 0; s < 512; ++s) response[ch][offset + s] = block.out[ch][s] - baseline[ch];
    }
    const double lowFc = 250.0 / c.sampleRate, highFc = 2500.0 / c.sampleRate;
    for (double hz : {40.0, 100.0, 250.0, 700.0, 2500.0, 6000.0, 15000.0})
    {
      const double w = 2 * butterworth::kPi * hz / c.sampleRate;
      using butterworth::Response;
      const std::complex<double> expected[4] = {0.0, Response(c.order, lowFc, w, false),
                                                Response(c.order, lowFc, w, true) * Response(c.order, highFc, w, false),
                                                Response(c.order, highFc, w, true)};
      for (int pair = 0; pair < 4; ++pair)
        for (int ch = 0; ch < 2; ++ch)
        {
          std::complex<double> measured = 0;
          for (int s = 0; s < kLen; ++s) measured += response[2 * pair + ch][s] * std::polar(1.0, -w * s);
          EXPECT_NEAR(std::abs(measured - expected[pair]), 0.0, 1e-6)
            << hz << " Hz, pair " << pair << ", channel " << ch;
        }
    }
    inst.Stop();
  }
}

TEST(WindowsAudio, ThirtyTwoBitBlocksAreTheSixtyFourBitResultRounded)
{
  // The same float-exact input through an instance run in doubles and one run
  // in floats: the float road converts in and out around the same arithmetic.
  Instance wide, narrow;
  ASSERT_TRUE(wide.Ok() && narrow.Ok());
  wide.Start(48000, 256, Vst::kSample64);
  narrow.Start(48000, 256, Vst::kSample32);
  for (Instance* inst : {&wide, &narrow})
  {
    inst->controller->setParamNormalized(6, 1.0 / 3);
    inst->controller->setParamNormalized(0, 0.8);   // low band gain up
    inst->controller->setParamNormalized(12, 0.3);  // high crossover moves: a glide
    inst->controller->setParamNormalized(13, 0.6);  // some dry signal in the main output
  }
  tvtest::Noise<float> noise(7, 0.5f);
  for (int i = 0; i < 40; ++i)
  {
    Instance::Block<double> a(256);
    Instance::Block<float> b(256);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 256; ++s) b.in[c][s] = noise(), a.in[c][s] = b.in[c][s];
    wide.Run(a);
    narrow.Run(b);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < 256; ++s)
        ASSERT_EQ(b.out[c][s], static_cast<float>(a.out[c][s]))
          << "block " << i << ", channel " << c << ", frame " << s;
  }
  wide.Stop();
  narrow.Stop();
}

TEST(WindowsAudio, OneBadSampleSpoilsOneBlockAndAStopAndStartLeavesNoTail)
{
  // On processors with SSE3 this is the second path, whose running
  // coefficients carry over a stop and start while the delay state does not.
  auto run = [](bool poison, bool noiseBefore) {
    Instance inst;
    EXPECT_TRUE(inst.Ok());
    inst.Start(44100, 256, Vst::kSample64);
    RouteBandsToOutputs123(inst);
    inst.controller->setParamNormalized(10, 1.0);  // high slope 48 dB/oct
    tvtest::Noise<> noise(3, 0.5);
    for (int i = 0; i < 8; ++i)
    {
      Instance::Block<double> block(256);
      if (noiseBefore)
        for (auto& ch : block.in) noise.Fill(ch);
      if (poison && i == 6) block.in[1][40] = std::nan("");
      inst.Run(block);
      if (i == 7)
        for (int c = 2; c < 8; ++c)
          for (double s : block.out[c]) EXPECT_TRUE(std::isfinite(s)) << "the block after the bad one, channel " << c;
    }
    inst.component->setActive(false);
    inst.component->setActive(true);
    Instance::Block<double> block(256);
    block.in[0][0] = block.in[1][0] = 1.0;
    inst.Run(block);
    inst.Stop();
    return block.out;
  };
  const auto clean = run(false, false);
  EXPECT_EQ(run(true, true), clean);
  EXPECT_EQ(run(false, true), clean);
}
