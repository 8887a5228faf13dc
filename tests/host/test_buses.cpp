// Buses, their arrangements and activity.

#include "Instance.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::Instance;

namespace
{
// Checks the bus layout an instance reports: one stereo input, four stereo outputs and no event
// buses. ExpectLayout compares counts, bus records and arrangements with a table, and the tests
// repeat it after refused requests and after a second initialize, so a call that altered the
// layout would show. The last test also runs a block, since activity shows only in which output
// buffers get written.
struct BusRow
{
  BusDirection dir;
  int32 index;
  const char* name;
  BusType type;
};

// Needs an initialised instance. A failed ASSERT leaves only this helper, so the calling test
// still goes on to its next line.
void ExpectLayout(Instance& inst)
{
  const BusRow rows[] = {{kInput, 0, "input", kMain},
                         {kOutput, 0, "main output", kMain},
                         {kOutput, 1, "output 1", kAux},
                         {kOutput, 2, "output 2", kAux},
                         {kOutput, 3, "output 3", kAux}};
  EXPECT_EQ(inst.component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(inst.component->getBusCount(kAudio, kOutput), 4);
  EXPECT_EQ(inst.component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(inst.component->getBusCount(kEvent, kOutput), 0);
  for (const BusRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    BusInfo info;
    ASSERT_EQ(inst.component->getBusInfo(kAudio, row.dir, row.index, info), kResultOk);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, row.dir);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(host::Utf8(info.name), row.name);
    EXPECT_EQ(info.busType, row.type);
    // The flag is a default offered to the host, not the current state: it is expected here even
    // on buses that nobody has activated.
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    // Starts at 0 so that a call that reports success without writing the arrangement fails the
    // stereo comparison.
    SpeakerArrangement arr = 0;
    ASSERT_EQ(inst.processor->getBusArrangement(row.dir, row.index, arr), kResultOk);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
  }
}
}  // namespace

TEST(AdapterBuses, StereoInputAndFourStereoOutputs)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  ExpectLayout(inst);
  BusInfo info;
  SpeakerArrangement arr;
  // Index 4 is one past the last output and index 1 one past the only input.
  EXPECT_EQ(inst.component->getBusInfo(kAudio, kOutput, 4, info), kResultFalse);
  EXPECT_EQ(inst.component->getBusInfo(kAudio, kInput, 1, info), kResultFalse);
  EXPECT_EQ(inst.component->getBusInfo(kAudio, kInput, -1, info), kResultFalse);
  EXPECT_EQ(inst.component->getBusInfo(kEvent, kInput, 0, info), kResultFalse);
  EXPECT_EQ(inst.component->activateBus(kAudio, kOutput, 4, true), kResultFalse);
  EXPECT_EQ(inst.component->activateBus(kEvent, kInput, 0, true), kResultFalse);
  EXPECT_EQ(inst.component->activateBus(kAudio, kOutput, 3, true), kResultOk);
  EXPECT_EQ(inst.processor->getBusArrangement(kOutput, 4, arr), kResultFalse);
  inst.component->terminate();
}

TEST(AdapterBuses, ArrangementsAcceptedAndRefused)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  // 0x3F sets six speaker bits, where stereo sets two.
  SpeakerArrangement stereo = SpeakerArr::kStereo, mono = SpeakerArr::kMono, surround = 0x3F;
  SpeakerArrangement outs[5] = {stereo, stereo, stereo, stereo, stereo};
  SpeakerArrangement ins[2] = {stereo, stereo};

  // A host may ask for fewer outputs than the four declared, but not for none.
  for (int32 numOuts = 1; numOuts <= 4; ++numOuts)
    EXPECT_EQ(inst.processor->setBusArrangements(ins, 1, outs, numOuts), kResultOk) << numOuts;

  // Each row breaks one rule and keeps the rest valid: "mono output" asks for a single output bus,
  // so only its arrangement can be the cause.
  struct Refused
  {
    const char* why;
    SpeakerArrangement in, out;
    int32 numIns, numOuts;
  } refused[] = {
    {"mono input", mono, stereo, 1, 4},          {"mono output", stereo, mono, 1, 1},
    {"surround output", stereo, surround, 1, 1}, {"a fifth output bus", stereo, stereo, 1, 5},
    {"two inputs", stereo, stereo, 2, 4},        {"no output", stereo, stereo, 1, 0},
    {"no input", stereo, stereo, 0, 4},
  };
  for (const Refused& r : refused)
  {
    SCOPED_TRACE(r.why);
    SpeakerArrangement in[2] = {r.in, r.in};
    // Five entries, and two inputs above, keep the largest counts in the table within the arrays.
    SpeakerArrangement out[5] = {r.out, r.out, r.out, r.out, r.out};
    EXPECT_EQ(inst.processor->setBusArrangements(in, r.numIns, out, r.numOuts), kResultFalse);
    ExpectLayout(inst);
  }
  // A null array is refused when its count says there is an entry to read.
  EXPECT_EQ(inst.processor->setBusArrangements(nullptr, 1, outs, 1), kResultFalse);
  EXPECT_EQ(inst.processor->setBusArrangements(ins, 1, nullptr, 1), kResultFalse);
  ExpectLayout(inst);
  inst.component->terminate();
}

TEST(AdapterBuses, ActivityIsDroppedByTerminateAndDeclaredAnew)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  ASSERT_EQ(inst.component->activateBus(kAudio, kOutput, 1, true), kResultOk);
  inst.component->terminate();
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  ExpectLayout(inst);
  // Bus 1 starts inactive again: a block leaves its buffers alone.
  inst.component->activateBus(kAudio, kOutput, 0, true);
  inst.Setup(44100, 64);
  Instance::Block<double> block(64);
  inst.Run(block);
  // Channel c belongs to bus c / 2, so 2 to 7 are the three auxiliary buses. They must still hold
  // -7.0, the value the block's outputs start with.
  for (int c = 2; c < 8; ++c)
    for (double s : block.out[c]) ASSERT_EQ(s, -7.0) << c;
  for (int c = 0; c < 2; ++c)
    for (double s : block.out[c]) ASSERT_NEAR(s, 0.0, 1e-12) << c;  // silence in, silence out
  inst.component->terminate();
}
