// The fused audio routine against the same steps run one after another over
// whole buffers (ReferenceRoutine), bit for bit,
// through histories of parameter changes, glides and block sizes, on both
// filter paths.

#include "../common/Signals.h"
#include "Harness.h"
#include "ReferenceRoutine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using tvtest::SameBits;

constexpr int kSetRate = -1;    // a change that sets up processing at `plain` Hz
constexpr int kNonFinite = -2;  // a change that puts NaN and infinity into the block's input

struct Change
{
  int idx;
  double plain;
};
// The changes before a block, its length, and how many such blocks.
struct Row
{
  std::vector<Change> changes;
  int frames;
  int repeats;
};

// Histories that the routine's shortcuts must not notice: glides that stop a
// few units in the last place short of their targets, values sent again,
// slope switches while and after a crossover glides, blocks of 0, 1 and odd
// lengths and blocks longer than the set-up promised, a cutoff held at its
// cap, routing, mix and bypass.
std::vector<Row> Histories(double rate)
{
  return {
    {{}, 32, 300},                                  // short blocks: the glides come to rest or stick
    {{{kLowFreq, 250}, {kHighFreq, 2500}}, 32, 3},  // the same values again
    {{{kLowFreq, 250}}, 64, 2},
    {{{kLowFreq, 1200}}, 64, 2},
    {{{kLowSlope, 1}}, 64, 2},    // a slope switch while the crossover glides
    {{{kLowFreq, 1200}}, 17, 2},  // sent again while it glides
    {{}, 128, 150},
    {{{kLowSlope, 0}}, 128, 2},  // and after the glide
    {{{kHighSlope, 1}, {kHighSlope, 0}, {kHighSlope, 1}}, 1, 3},
    {{{kHighFreq, 12000}}, 0, 2},
    {{}, 1, 3},
    {{{kLowSlope, 1}, {kLowFreq, 80}}, 3, 5},
    {{}, 255, 2},
    {{{kLowFreq, 700}}, 700, 2},  // longer than the set-up's 256
    {{{kHighSlope, 0}, {kGainLow, 6}}, 1500, 2},
    {{}, 257, 1},
    {{{kSetRate, 96000}}, 96, 20},
    {{{kSetRate, 32000}, {kHighFreq, 18000}}, 64, 40},  // above the cap
    {{{kHighSlope, 1}}, 64, 3},
    {{{kSetRate, rate}, {kHighFreq, 3000}}, 512, 3},
    {{{kLowOut, 2}, {kMidOut, 2}, {kHighOut, 2}}, 64, 2},
    {{{kDryWet, 0}}, 33, 2},
    {{{kBypass, 1}, {kDryWet, 50}}, 65, 2},
    {{{kBypass, 0}, {kLowOn, 0}, {kMidOn, 0}, {kHighOn, 0}}, 40, 2},  // nothing reaches any pair
    {{{kLowOn, 1}, {kMidOn, 1}, {kHighOn, 1}, {kLowOut, 0}, {kMidOut, 3}, {kHighOut, 0}, {kDryWet, 100}}, 64, 2},
    {{{kNonFinite, 0}, {kLowOut, 1}, {kMidOut, 1}, {kHighOut, 1}, {kDryWet, 30}}, 9, 2},
  };
}

// Runs rows through the routine and the step-by-step reference, bit for bit;
// counts the blocks in which a glide moved without changing its value.
int ExpectRowsMatch(const std::vector<Row>& rows, double rate, int maxBlock)
{
  Harness fused(rate, maxBlock), reference(rate, maxBlock);
  int stuck = 0;
  unsigned seed = 1;
  for (const Row& row : rows)
    for (int repeat = 0; repeat < row.repeats; ++repeat)
    {
      bool nonFinite = false;
      for (const Change& c : row.changes)
      {
        if (c.idx == kNonFinite)
          nonFinite = true;
        else if (c.idx == kSetRate)
        {
          fused.SetRate(c.plain, maxBlock);
          reference.SetRate(c.plain, maxBlock);
        }
        else
        {
          fused.SetPlain(c.idx, c.plain);
          reference.SetPlain(c.idx, c.plain);
        }
      }
      auto x = Harness::Noise(row.frames, seed++);
      if (row.frames > 2)
      {
        x[0][1] = -0.0;  // signed zeros and odd values survive alike
        x[1][0] = 0.0;
        x[1][2] = 1e-300;
      }
      if (nonFinite && row.frames > 4)
      {
        x[0][3] = std::numeric_limits<double>::quiet_NaN();
        x[1][4] = -std::numeric_limits<double>::infinity();
      }
      ParamSmoother glides[kNumCrossovers];
      for (int g = 0; g < kNumCrossovers; ++g) glides[g] = fused.probe.Smoother(kCrossoverParams[g].freq);
      Harness::Block got = fused.Run(x);
      for (int g = 0; g < kNumCrossovers; ++g)
        if (glides[g].mCurrent != glides[g].mTarget &&
            fused.probe.Smoother(kCrossoverParams[g].freq).mCurrent == glides[g].mCurrent)
          ++stuck;

      std::array<std::vector<double>, kNumOutputChannels> expected;
      for (auto& ch : expected) ch.assign(static_cast<size_t>(row.frames), -7.0);
      double* in[2] = {x[0].data(), x[1].data()};
      double* out[kNumOutputChannels];
      for (int c = 0; c < kNumOutputChannels; ++c) out[c] = expected[c].data();
      ReferenceRoutine(reference.probe, in, out, row.frames);

      for (int c = 0; c < kNumOutputChannels; ++c)
        for (int s = 0; s < row.frames; ++s)
          if (!SameBits(got.out[c][s], expected[c][s]))
          {
            ADD_FAILURE() << rate << " Hz, block of " << row.frames << ", channel " << c << ", sample " << s << ": "
                          << got.out[c][s] << " vs " << expected[c][s];
            return stuck;
          }
      for (int i = 0; i < kNumParams; ++i)
      {
        EXPECT_TRUE(SameBits(fused.probe.Smoother(i).mCurrent, reference.probe.Smoother(i).mCurrent)) << i;
        EXPECT_TRUE(SameBits(fused.probe.Smoother(i).mCoeff, reference.probe.Smoother(i).mCoeff)) << i;
      }
    }
  return stuck;
}

struct RampedPathForced
{
  RampedPathForced() { Dsp::ForceRampedPath(true); }
  ~RampedPathForced() { Dsp::ForceRampedPath(false); }
};
}  // namespace

TEST(AudioBitExact, FusedRoutineMatchesTheStepByStepRoutine)
{
  const std::vector<Row> rows = {
    {{}, 256, 3},
    {{}, 0, 3},
    {{{kGainLow, -12.5}, {kHighFreq, 9000}}, 1, 3},
    {{{kLowSlope, 1}}, 333, 3},
    {{{kLowOut, 1}, {kMidOut, 1}, {kHighOut, 3}}, 512, 3},
    {{{kDryWet, 37}}, 64, 3},
    {{{kMidOn, 0}, {kLowFreq, 1200}}, 1024, 3},
    {{{kHighSlope, 1}, {kGainHigh, 20}}, 7, 3},
    {{{kBypass, 1}}, 128, 3},
    {{{kDryWet, 0}}, 128, 3},
    {{{kBypass, 0}, {kMidOn, 1}, {kLowOut, 7}, {kDryWet, 100}}, 500, 3},
    {{{kLowFreq, 50}, {kHighFreq, 200}}, 256, 3},  // crossovers crossed over
    {{{kGainMid, -60}, {kLowSlope, 0}}, 900, 3},
  };
  ExpectRowsMatch(rows, 48000, 1024);
}

TEST(AudioBitExact, HistoriesMatchTheStepByStepRoutineAtEveryRate)
{
  int stuck = 0;
  for (double rate : {44100.0, 48000.0, 96000.0}) stuck += ExpectRowsMatch(Histories(rate), rate, 256);
  EXPECT_GT(stuck, 0) << "no glide stuck short of its target: the histories miss that case";
}

// The ramped path moves each filter's coefficients from where they last ran:
// designs left out or made late must not show there either.
TEST(AudioBitExact, HistoriesMatchOnTheRampedPath)
{
  RampedPathForced ramped;
  int stuck = 0;
  for (double rate : {44100.0, 48000.0, 96000.0}) stuck += ExpectRowsMatch(Histories(rate), rate, 256);
  EXPECT_GT(stuck, 0);
}
