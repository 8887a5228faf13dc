// Audio blocks through the host boundary.

#include "../common/Butterworth.h"
#include "Instance.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::FillNoise;
using host::Instance;

namespace
{
// Runs audio blocks through an instance as a host would: set it up, set parameters through the
// controller, process blocks and compare the outputs. The eight output channels are four stereo
// pairs, the main output first. Several tests feed two instances the same samples and compare
// them, so the order and number of blocks must match on both sides, as filter state carries over
// from block to block. The last test measures against the Butterworth formula instead.
constexpr ParamID kBypassId = 0x62706173;
}  // namespace

TEST(AdapterProcess, HostBypassPassesTheInputAndSetUpClearsIt)
{
  Instance inst;
  inst.Start(48000, 256);
  ASSERT_EQ(inst.controller->setParamNormalized(kBypassId, 1.0), kResultOk);
  Instance::Block<double> block(256);
  FillNoise(block, 1);
  inst.Run(block);
  // Compared exactly: bypass must copy the samples, not run them through the filters.
  EXPECT_EQ(block.out[0], block.in[0]);
  EXPECT_EQ(block.out[1], block.in[1]);
  // Active auxiliary buses are written with zeros under bypass, not left with their old contents.
  for (int c = 2; c < 8; ++c)
    for (double s : block.out[c]) ASSERT_EQ(s, 0.0);
  EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 1.0);

  inst.Setup(48000, 256);
  EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 0.0);
  // Sample size 2 is neither the 32-bit nor the 64-bit constant, and canProcessSampleSize refuses
  // it below as well.
  ProcessSetup bad{kRealtime, 2, 256, 96000};
  inst.controller->setParamNormalized(kBypassId, 1.0);
  EXPECT_EQ(inst.processor->setupProcessing(bad), kResultFalse);
  EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 1.0);  // a refused set-up changes nothing
  EXPECT_EQ(inst.processor->canProcessSampleSize(kSample32), kResultOk);
  EXPECT_EQ(inst.processor->canProcessSampleSize(kSample64), kResultOk);
  EXPECT_EQ(inst.processor->canProcessSampleSize(2), kResultFalse);
  EXPECT_EQ(inst.processor->getLatencySamples(), 0u);
  EXPECT_EQ(inst.processor->getTailSamples(), 0u);
  EXPECT_EQ(inst.processor->setProcessing(true), kNotImplemented);
  inst.Stop();
}

TEST(AdapterProcess, SinglePrecisionMatchesDoubleToFloatPrecision)
{
  Instance a, b;
  a.Start(44100, 512, kSample64);
  b.Start(44100, 512, kSample32);
  for (Instance* inst : {&a, &b})
  {
    // The output choice maps 0, 1/3, 2/3 and 1 to outputs 0 to 3, so 1/3 selects output 1.
    inst->controller->setParamNormalized(6, 1.0 / 3);  // low band to output 1
    inst->controller->setParamNormalized(8, 1.0);      // high band to output 3
    inst->controller->setParamNormalized(13, 0.5);
  }
  for (int i = 0; i < 20; ++i)
  {
    Instance::Block<double> blockA(512);
    Instance::Block<float> blockB(512);
    FillNoise(blockA, 10 + i);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 512; ++s) blockB.in[c][s] = static_cast<float>(blockA.in[c][s]);
    // Takes the rounded float values back into the double block. Otherwise the inputs would
    // already differ by the rounding and blur the comparison.
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 512; ++s) blockA.in[c][s] = blockB.in[c][s];  // the same samples
    a.Run(blockA);
    b.Run(blockB);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < 512; ++s)
        ASSERT_NEAR(blockB.out[c][s], blockA.out[c][s], 1e-6) << "channel " << c << " sample " << s;
  }
  a.Stop();
  b.Stop();
}

TEST(AdapterProcess, InactiveAndUndeclaredBusesAreLeftAlone)
{
  Instance inst;
  inst.Start(44100, 128);
  // Bus 2 carries channels 4 and 5, which must keep their -7.0 below.
  inst.component->activateBus(kAudio, kOutput, 2, false);
  Instance::Block<double> block(128);
  FillNoise(block, 2);
  // Two more buses than the instance declares.
  std::vector<double> extra(4 * 128, -7.0);
  double* extraPtr[4] = {&extra[0], &extra[128], &extra[256], &extra[384]};
  AudioBusBuffers outs[6];
  // Copies only the bus records; their pointers still lead to the block's own channels, so results
  // are read from block.out as usual.
  for (int b = 0; b < 4; ++b) outs[b] = block.outBus[b];
  for (int b = 4; b < 6; ++b)
  {
    outs[b].numChannels = 2;
    outs[b].silenceFlags = 0;
    // Each extra bus takes two of the four pointers: bus 4 gets entries 0 and 1, bus 5 gets 2 and
    // 3.
    outs[b].channelBuffers64 = extraPtr + 2 * (b - 4);
  }
  block.data.outputs = outs;
  block.data.numOutputs = 6;
  inst.Run(block);
  for (int c = 4; c < 6; ++c)
    for (double s : block.out[c]) ASSERT_EQ(s, -7.0);
  for (double s : extra) ASSERT_EQ(s, -7.0);
  for (int c : {0, 1})
  {
    // Shows that the main output did receive sound, so the test cannot pass merely because nothing
    // was written.
    double energy = 0;
    for (double s : block.out[c]) energy += s * s;
    EXPECT_GT(energy, 0.0);
  }
  inst.Stop();
}

TEST(AdapterProcess, OutOfOrderAndBrokenBlocksDoNotCrash)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  {
    // Before any set-up: silence.
    Instance::Block<float> block(64);
    FillNoise(block, 3);
    inst.Run(block);
    // The zeros must be written to all eight channels, although this test has activated no bus.
    for (int c = 0; c < 8; ++c)
      for (float s : block.out[c]) ASSERT_EQ(s, 0.0f);
  }
  inst.Setup(44100, 64);
  {
    Instance::Block<double> block(64);
    // The damage covers a missing input channel array, one null channel pointer, an output bus
    // without an array, and a bus that claims 99 channels. Nothing is asserted about the samples;
    // getting through the calls is the check.
    block.inBus.channelBuffers64 = nullptr;
    block.outPtr[1] = nullptr;
    block.outBus[1].channelBuffers64 = nullptr;
    block.outBus[2].numChannels = 99;
    inst.Run(block);
    // Now the bus arrays themselves are null, while the counts still promise buses.
    block.data.inputs = nullptr;
    block.data.outputs = nullptr;
    inst.Run(block);
    block.data.numSamples = -5;
    inst.Run(block);
  }
  {
    Instance::Block<double> empty(0);
    inst.Run(empty);
  }
  // Each row has one bad value: a negative block length, a negative rate, or a rate that is not a
  // number. The last needs its own case because comparisons such as rate <= 0 are false for NaN.
  // These answer kInvalidArgument, unlike the unknown sample size, which gets kResultFalse.
  ProcessSetup nonsense[] = {
    {kRealtime, kSample64, -1, 44100}, {kRealtime, kSample64, 64, -1}, {kRealtime, kSample64, 64, std::nan("")}};
  for (ProcessSetup& s : nonsense) EXPECT_EQ(inst.processor->setupProcessing(s), kInvalidArgument);
  inst.component->terminate();
}

// The 32-bit path converts exactly: its output is the 64-bit path's output
// rounded once to float, at every block length, tails of the vector loops too.
TEST(AdapterProcess, SinglePrecisionIsTheDoubleOutputRoundedOnce)
{
  Instance a, b;
  a.Start(48000, 512, kSample64);
  b.Start(48000, 512, kSample32);
  unsigned seed = 30;
  // The lengths mix full and odd blocks: 37 is four groups of eight with five left over, while 8
  // leaves no remainder. Both instances keep their state through the whole list.
  for (int n : {512, 37, 1, 13, 8, 3, 500})
  {
    Instance::Block<double> blockA(n);
    Instance::Block<float> blockB(n);
    FillNoise(blockA, seed++);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < n; ++s)
      {
        // The smallest normal float is about 1.2e-38, so a noise value of 0.01 scaled to 1e-38
        // falls below it.
        blockB.in[c][s] = static_cast<float>(blockA.in[c][s] * (s % 5 == 0 ? 1e-36 : 1.0));  // float subnormals too
        blockA.in[c][s] = blockB.in[c][s];
      }
    a.Run(blockA);
    b.Run(blockB);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < n; ++s)
      {
        const float expected = static_cast<float>(blockA.out[c][s]);
        // Comparing bytes is stricter than ==, which would take -0.0 and 0.0 as equal.
        ASSERT_EQ(std::memcmp(&blockB.out[c][s], &expected, sizeof(float)), 0)
          << "block of " << n << ", channel " << c << ", sample " << s;
      }
  }
  a.Stop();
  b.Stop();
}

// A 32-bit input that the host stops connecting reads silence, not the
// samples that the last block converted: the same output as zeros given.
TEST(AdapterProcess, AnInputNoLongerConnectedReadsSilence)
{
  Instance dropped, zeros;
  dropped.Start(44100, 64, kSample32);
  zeros.Start(44100, 64, kSample32);
  Instance::Block<float> noise(64);
  FillNoise(noise, 5);
  // Both instances run the same noise first, so they start the rounds with equal filter state.
  // That state can still ring after the input stops, which is why the outputs are compared with
  // each other and not with zero.
  dropped.Run(noise);
  zeros.Run(noise);
  for (int round = 0; round < 2; ++round)
  {
    Instance::Block<float> none(64), silent(64);
    // Round 0 keeps the input bus but gives it no channels; round 1 passes no input bus at all.
    if (round == 0)
      none.inBus.numChannels = 0;
    else
      none.data.numInputs = 0;
    dropped.Run(none);
    zeros.Run(silent);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < 64; ++s) ASSERT_EQ(none.out[c][s], silent.out[c][s]) << round << " " << c << " " << s;
  }
  dropped.Stop();
  zeros.Stop();
}

TEST(AdapterProcess, LongerBlocksThanPromisedRunInSlices)
{
  Instance whole, sliced;
  whole.Start(44100, 64);
  sliced.Start(44100, 64);
  Instance::Block<double> big(200);
  FillNoise(big, 4);
  whole.Run(big);
  int offset = 0;
  // 64 + 64 + 64 + 8 = 200, the cuts expected for a block of 200 when 64 was promised. Exact
  // equality also requires the state to carry over between slices.
  for (int n : {64, 64, 64, 8})
  {
    Instance::Block<double> part(n);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < n; ++s) part.in[c][s] = big.in[c][offset + s];
    sliced.Run(part);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < n; ++s) ASSERT_EQ(big.out[c][offset + s], part.out[c][s]) << c << " " << offset + s;
    offset += n;
  }
  whole.Stop();
  sliced.Stop();
}

TEST(AdapterProcess, EachBandReachesItsOutputWithTheButterworthResponse)
{
  Instance inst;
  inst.Start(44100, 512);
  inst.controller->setParamNormalized(6, 1.0 / 3);  // low -> output 1
  inst.controller->setParamNormalized(7, 2.0 / 3);  // mid -> output 2
  inst.controller->setParamNormalized(8, 1.0);      // high -> output 3
  inst.Settle();

  constexpr int kLen = 8192;
  std::vector<std::vector<double>> response(8, std::vector<double>(kLen));
  for (int offset = 0; offset < kLen; offset += 512)
  {
    Instance::Block<double> block(512);
    // A single 1.0 in the first of 16 blocks, so the collected output is the impulse response of
    // each channel.
    if (offset == 0) block.in[0][0] = block.in[1][0] = 1.0;
    inst.Run(block);
    for (int c = 0; c < 8; ++c)
      for (int s = 0; s < 512; ++s) response[c][offset + s] = block.out[c][s];
  }
  // Cut-offs are fractions of the sample rate (250 / 44100 is about 0.00567), while w below is in
  // radians per sample.
  const double lowFc = 250.0 / 44100, highFc = 2500.0 / 44100;
  for (double hz : {30.0, 100.0, 250.0, 700.0, 2500.0, 6000.0, 15000.0})
  {
    const double w = 2 * butterworth::kPi * hz / 44100;
    using butterworth::Response;
    // Pair 0 expects nothing because all three bands are routed away from the main output. The mid
    // band is the product of a high-pass at the lower cut-off and a low-pass at the upper one.
    const std::complex<double> expected[4] = {0.0, Response(4, lowFc, w, false),
                                              Response(4, lowFc, w, true) * Response(4, highFc, w, false),
                                              Response(4, highFc, w, true)};
    for (int pair = 0; pair < 4; ++pair)
      for (int c = 0; c < 2; ++c)
      {
        std::complex<double> measured = 0;
        // Sums the Fourier transform of the impulse response at this one frequency. Comparing
        // complex values checks phase as well as level, and the response must have died away
        // within kLen samples for the sum to be complete.
        for (int s = 0; s < kLen; ++s) measured += response[2 * pair + c][s] * std::polar(1.0, -w * s);
        EXPECT_NEAR(std::abs(measured - expected[pair]), 0.0, 1e-6) << hz << " Hz, pair " << pair;
      }
  }
  inst.Stop();
}
