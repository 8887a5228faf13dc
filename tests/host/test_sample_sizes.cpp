// Every block is read and written by the sample size it declares, whatever the
// set-up said. The host buffers are heap vectors of exactly numSamples samples,
// so under AddressSanitizer a single sample too many, or a sample too wide, is a
// reported overflow.

#include "Instance.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::Instance;

namespace
{
// Every output sample of a run, in block order, per channel.
using Outputs = std::vector<std::vector<double>>;

void Prepare(Instance& inst, int maxBlock, int32 setupSize)
{
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  for (int32 b = 0; b < inst.component->getBusCount(kAudio, kOutput); ++b)
    inst.component->activateBus(kAudio, kOutput, b, true);
  inst.component->activateBus(kAudio, kInput, 0, true);
  if (maxBlock >= 0) inst.Setup(44100, maxBlock, setupSize);
  ASSERT_EQ(inst.component->setActive(true), kResultOk);
}

template <class Sample>
tresult RunBlock(Instance& inst, int frames, unsigned seed, Outputs& outputs, int32 declared)
{
  Instance::Block<Sample> block(frames);
  host::FillNoise(block, seed);
  block.data.symbolicSampleSize = declared;
  const tresult result = inst.processor->process(block.data);
  outputs.resize(8);
  for (int c = 0; c < 8; ++c) outputs[c].insert(outputs[c].end(), block.out[c].begin(), block.out[c].end());
  return result;
}

// A block whose buffers hold samples of `declared` (any other value: 32-bit buffers).
tresult RunBlock(Instance& inst, int32 declared, int frames, unsigned seed, Outputs& outputs)
{
  if (declared == kSample64) return RunBlock<double>(inst, frames, seed, outputs, declared);
  return RunBlock<float>(inst, frames, seed, outputs, declared);
}

Outputs RunInstance(int maxBlock, int32 setupSize, int32 blockSize, int frames)
{
  Instance inst;
  Prepare(inst, maxBlock, setupSize);
  Outputs out;
  for (unsigned b = 0; b < 4; ++b) EXPECT_EQ(RunBlock(inst, blockSize, frames, 100 + b, out), kResultOk);
  inst.Stop();
  return out;
}

bool AllZero(const Outputs& out)
{
  for (const auto& ch : out)
    for (double s : ch)
      if (s != 0.0) return false;
  return true;
}
}  // namespace

TEST(AdapterSampleSize, BlocksAreProcessedByTheSizeTheyDeclare)
{
  constexpr int kNoSetup = -1;
  struct Case
  {
    const char* name;
    int maxBlock;  // kNoSetup: no set-up at all; 0: a set-up without room for a sample
    int32 setupSize, blockSize;
    int frames;
  } cases[] = {
    {"64-bit set-up, 32-bit blocks", 256, kSample64, kSample32, 256},
    {"32-bit set-up, 64-bit blocks", 256, kSample32, kSample64, 256},
    {"64-bit set-up, longer 32-bit blocks than promised", 100, kSample64, kSample32, 250},
    {"32-bit set-up, longer 64-bit blocks than promised", 100, kSample32, kSample64, 250},
    {"before set-up, 64-bit blocks", kNoSetup, kSample32, kSample64, 256},
    {"before set-up, 32-bit blocks", kNoSetup, kSample32, kSample32, 256},
    {"64-bit set-up without room, 32-bit blocks", 0, kSample64, kSample32, 256},
    {"32-bit set-up without room, 64-bit blocks", 0, kSample32, kSample64, 256},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Outputs got = RunInstance(c.maxBlock, c.setupSize, c.blockSize, c.frames);
    // The same blocks after a set-up that agrees with them.
    const Outputs expected = RunInstance(c.maxBlock, c.blockSize, c.blockSize, c.frames);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(AllZero(got), c.maxBlock <= 0) << "silence exactly where there is no room to process";
  }
}

TEST(AdapterSampleSize, AnUnknownSampleSizeIsRefusedAndTouchesNothing)
{
  for (int32 bad : {2, -1, 64})
    for (int maxBlock : {-1, 128})
    {
      SCOPED_TRACE(testing::Message() << "size " << bad << ", max block " << maxBlock);
      Instance inst, untouched;
      Prepare(inst, maxBlock, kSample64);
      Prepare(untouched, maxBlock, kSample64);
      Outputs refused;
      EXPECT_EQ(RunBlock(inst, bad, 128, 1, refused), kInvalidArgument);
      for (const auto& ch : refused)
        for (double s : ch) ASSERT_EQ(s, -7.0);
      // The refused block left no trace: the next ones sound as if it never came.
      Outputs got, expected;
      for (unsigned b = 0; b < 3; ++b)
      {
        EXPECT_EQ(RunBlock(inst, kSample64, 128, 10 + b, got), kResultOk);
        EXPECT_EQ(RunBlock(untouched, kSample64, 128, 10 + b, expected), kResultOk);
      }
      EXPECT_EQ(got, expected);
      inst.Stop();
      untouched.Stop();
    }
}
