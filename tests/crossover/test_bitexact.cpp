// The fused audio routine against its step-by-step description, bit for bit,
// through a history of parameter changes, glides and block sizes.

#include "../common/Signals.h"
#include "Harness.h"
#include "ReferenceRoutine.h"

#include <gtest/gtest.h>

#include <cstring>

using tvtest::SameBits;

TEST(AudioBitExact, FusedRoutineMatchesTheStepByStepRoutine)
{
  Harness fused(48000, 1024), reference(48000, 1024);
  struct Change
  {
    int idx;
    double plain;
  };
  // One row per block: the changes before it and its length.
  struct Row
  {
    std::vector<Change> changes;
    int frames;
  } rows[] = {
    {{}, 256},
    {{}, 0},
    {{{kGainLow, -12.5}, {kHighFreq, 9000}}, 1},
    {{{kLowSlope, 1}}, 333},
    {{{kLowOut, 1}, {kMidOut, 1}, {kHighOut, 3}}, 512},
    {{{kDryWet, 37}}, 64},
    {{{kMidOn, 0}, {kLowFreq, 1200}}, 1024},
    {{{kHighSlope, 1}, {kGainHigh, 20}}, 7},
    {{{kBypass, 1}}, 128},
    {{{kDryWet, 0}}, 128},
    {{{kBypass, 0}, {kMidOn, 1}, {kLowOut, 7}, {kDryWet, 100}}, 500},
    {{{kLowFreq, 50}, {kHighFreq, 200}}, 256},  // crossovers crossed over
    {{{kGainMid, -60}, {kLowSlope, 0}}, 900},
  };
  unsigned seed = 1;
  for (const Row& row : rows)
    for (int repeat = 0; repeat < 3; ++repeat)
    {
      for (const Change& c : row.changes)
      {
        fused.SetPlain(c.idx, c.plain);
        reference.SetPlain(c.idx, c.plain);
      }
      auto x = Harness::Noise(row.frames, seed++);
      if (row.frames > 2)
      {
        x[0][1] = -0.0;  // signed zeros and odd values survive alike
        x[1][2] = 1e-300;
      }
      Harness::Block got = fused.Run(x);

      std::array<std::vector<double>, 8> expected;
      for (auto& ch : expected) ch.assign(static_cast<size_t>(row.frames), -7.0);
      double* in[2] = {x[0].data(), x[1].data()};
      double* out[8];
      for (int c = 0; c < 8; ++c) out[c] = expected[c].data();
      ReferenceRoutine(reference.probe, in, out, row.frames);

      for (int c = 0; c < 8; ++c)
        for (int s = 0; s < row.frames; ++s)
          ASSERT_TRUE(SameBits(got.out[c][s], expected[c][s]))
            << "block of " << row.frames << ", channel " << c << ", sample " << s << ": " << got.out[c][s]
            << " vs " << expected[c][s];
      for (int i = 0; i < kNumParams; ++i)
      {
        ASSERT_EQ(fused.probe.Smoother(i).mCurrent, reference.probe.Smoother(i).mCurrent) << i;
        ASSERT_EQ(fused.probe.Smoother(i).mCoeff, reference.probe.Smoother(i).mCoeff) << i;
      }
    }
}
