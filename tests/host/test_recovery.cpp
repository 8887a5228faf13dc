// What one bad input sample and a host's stop and start leave behind in the filters.

#include "Instance.h"

#include <cmath>
#include <limits>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::FillNoise;
using host::Instance;

namespace
{
// Looks at every output channel, so one NaN or infinity in an otherwise good block is enough for
// false.
template <class Sample>
bool AllFinite(const Instance::Block<Sample>& block)
{
  for (const auto& ch : block.out)
    for (Sample s : ch)
      if (!std::isfinite(s)) return false;
  return true;
}

template <class Sample>
double Energy(const Instance::Block<Sample>& block, int channel)
{
  double e = 0.0;
  for (Sample s : block.out[static_cast<size_t>(channel)]) e += static_cast<double>(s) * s;
  return e;
}

// Four clean blocks, one with `poison` written at sample `at` of input `channel`, then three clean
// ones that must be finite and audible. `Sample` has to match sampleSize, `at` must be below 256,
// and `slopes` is 0 or 1 because it is passed as a normalized value.
template <class Sample>
void PoisonedBlockSpoilsOnlyItself(int32 sampleSize, int slopes, int channel, int at, double poison)
{
  Instance inst;
  inst.Start(44100, 256, sampleSize);
  inst.controller->setParamNormalized(9, slopes);   // LowSlope
  inst.controller->setParamNormalized(10, slopes);  // HighSlope
  // The selector has steps 0 to 3, so 1/3, 2/3 and 1 choose outputs 1, 2 and 3. Each band then has
  // a stereo pair of its own among channels 2 to 7.
  inst.controller->setParamNormalized(6, 1.0 / 3);  // low band to output 1
  inst.controller->setParamNormalized(7, 2.0 / 3);  // mid band to output 2
  inst.controller->setParamNormalized(8, 1.0);      // high band to output 3
  unsigned seed = 1;
  // Fills the filters with ordinary signal first, so the bad sample meets a running state.
  for (int i = 0; i < 4; ++i)
  {
    Instance::Block<Sample> block(256);
    FillNoise(block, seed++);
    inst.Run(block);
  }
  {
    Instance::Block<Sample> block(256);
    FillNoise(block, seed++);
    block.in[static_cast<size_t>(channel)][static_cast<size_t>(at)] = static_cast<Sample>(poison);
    inst.Run(block);
    // Shows that the poison really went through the filters. Without this, the blocks after it
    // would prove nothing.
    EXPECT_FALSE(AllFinite(block)) << "the bad sample reaches this block's output";
  }
  for (int i = 0; i < 3; ++i)
  {
    Instance::Block<Sample> block(256);
    FillNoise(block, seed++);
    inst.Run(block);
    ASSERT_TRUE(AllFinite(block)) << "block " << i << " after the bad one";
    // Silence is finite too, so each channel must also carry signal again.
    for (int c = 2; c < 8; ++c) EXPECT_GT(Energy(block, c), 1e-3) << "channel " << c;  // each band
  }
  inst.Stop();
}

// Noise or silence, then a stop and a start, then the same blocks for both.
template <class Sample>
std::vector<std::vector<Sample>> AfterRestart(bool noiseBefore, int32 sampleSize)
{
  Instance inst;
  inst.Start(48000, 128, sampleSize);
  inst.controller->setParamNormalized(9, 1.0);  // 48 dB/oct at the low crossover
  for (int i = 0; i < 20; ++i)
  {
    Instance::Block<Sample> block(128);
    if (noiseBefore) FillNoise(block, 50 + i);
    inst.Run(block);
  }
  // The pair under test: whatever the 20 blocks left in the filters has to be gone after it.
  EXPECT_EQ(inst.component->setActive(false), kResultOk);
  EXPECT_EQ(inst.component->setActive(true), kResultOk);
  std::vector<std::vector<Sample>> out(8);
  // Block 0 is silent and exposes any old tail, block 1 brings the same noise in both runs, and
  // block 2 is silent again and lets that noise ring out.
  for (int i = 0; i < 3; ++i)
  {
    Instance::Block<Sample> block(128);
    if (i == 1) FillNoise(block, 99);
    inst.Run(block);
    for (int c = 0; c < 8; ++c) out[c].insert(out[c].end(), block.out[c].begin(), block.out[c].end());
  }
  inst.Stop();
  return out;
}

// A run of blocks, with or without the activation that hosts send before the first one.
template <class Sample>
std::vector<std::vector<Sample>> FirstBlocks(bool activate, int32 sampleSize)
{
  Instance inst;
  EXPECT_EQ(inst.component->initialize(&inst.app), kResultOk);
  for (int32 b = 0; b < inst.component->getBusCount(kAudio, kOutput); ++b)
    inst.component->activateBus(kAudio, kOutput, b, true);
  inst.Setup(44100, 300, sampleSize);
  if (activate)
  {
    EXPECT_EQ(inst.component->setActive(true), kResultOk);
  }
  std::vector<std::vector<Sample>> out(8);
  // Lengths from a single frame up to the promised maximum of 300, 874 frames per channel in all.
  // The length is also the noise seed, so both runs get identical input.
  for (int frames : {300, 17, 300, 1, 256})
  {
    Instance::Block<Sample> block(frames);
    FillNoise(block, static_cast<unsigned>(frames));
    inst.Run(block);
    for (int c = 0; c < 8; ++c) out[c].insert(out[c].end(), block.out[c].begin(), block.out[c].end());
  }
  inst.component->setActive(false);
  inst.component->terminate();
  return out;
}
}  // namespace

TEST(AdapterRecovery, FiniteInputAfterABadSampleGivesFiniteOutputFromTheNextBlockOn)
{
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    int32 sampleSize;
    int slopes;  // 0: 24 dB/oct, 1: 48 dB/oct at both crossovers
    // Positions 0 and 255 are the ends of the 256-frame block. At 255 nothing follows in the same
    // block, so recovery rests on what is carried into the next.
    int channel, at;
    double poison;
  } cases[] = {
    {kSample64, 0, 0, 0, std::nan("")}, {kSample64, 1, 1, 255, std::nan("")}, {kSample64, 0, 1, 100, inf},
    {kSample64, 1, 0, 17, -inf},        {kSample32, 0, 1, 3, std::nan("")},   {kSample32, 1, 0, 255, inf},
    {kSample64, 1, 0, 0, 1e308},  // finite, yet enough to overflow the filters
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << (c.sampleSize == kSample64 ? "64" : "32") << "-bit, slopes " << c.slopes
                                    << ", channel " << c.channel << " sample " << c.at << ": " << c.poison);
    // The size is a run-time value but the buffer type is not, so the two are matched here.
    if (c.sampleSize == kSample64)
      PoisonedBlockSpoilsOnlyItself<double>(c.sampleSize, c.slopes, c.channel, c.at, c.poison);
    else
      PoisonedBlockSpoilsOnlyItself<float>(c.sampleSize, c.slopes, c.channel, c.at, c.poison);
  }
}

// The only difference between the compared runs is what played before the stop. They are compared
// with no tolerance, and a NaN would fail as well, since it equals nothing.
TEST(AdapterRecovery, AStopAndStartLeavesNoTailOfWhatPlayedBefore)
{
  EXPECT_EQ(AfterRestart<double>(true, kSample64), AfterRestart<double>(false, kSample64));
  EXPECT_EQ(AfterRestart<float>(true, kSample32), AfterRestart<float>(false, kSample32));
}

// Processing without activation is the reference here, so activating a fresh instance must leave
// its starting state as it was.
TEST(AdapterRecovery, TheFirstActivationOfAFreshInstanceChangesNoBit)
{
  EXPECT_EQ(FirstBlocks<double>(true, kSample64), FirstBlocks<double>(false, kSample64));
  EXPECT_EQ(FirstBlocks<float>(true, kSample32), FirstBlocks<float>(false, kSample32));
}
