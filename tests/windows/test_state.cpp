// Saved state of the Windows module: the 124 bytes every build writes and
// reads (fifteen little-endian doubles in index order, then a little-endian
// 32-bit host-bypass flag, no header), built here from the values alone.

#include "WinHost.h"

#include <cmath>

using namespace Steinberg;
using namespace winhost;

namespace
{
constexpr Vst::ParamID kBypassId = 0x62706173;

std::vector<uint8_t> StateBytes(const double (&values)[15], int32_t flag)
{
  std::vector<uint8_t> bytes;
  for (double v : values)
  {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(flag) >> (8 * i)));
  return bytes;
}

// Gain Low, Gain Mid, Gain High, Low On, Mid On, High On, Low Out, Mid Out,
// High Out, LowSlope, HighSlope, Low Freq, High Freq, Dry/Wet, Bypass.
const double kDefaults[15] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 250, 2500, 100, 0};
const double kEdited[15] = {-12.5, 6, 20, 0, 1, 1, 2, 3, 1, 1, 0, 1000, 5000, 50, 0};

double Plain(Instance& inst, Vst::ParamID id)
{
  return inst.controller->normalizedParamToPlain(id, inst.controller->getParamNormalized(id));
}
}  // namespace

TEST(WindowsState, FreshInstanceSavesTheDefaultsIn124Bytes)
{
  Instance inst;
  ASSERT_TRUE(inst.Ok());
  ASSERT_EQ(Code(inst.component->initialize(&inst.app)), kComOk);
  MemoryStream stream;
  ASSERT_EQ(Code(inst.controller->getState(&stream)), kComOk);
  EXPECT_EQ(stream.data, StateBytes(kDefaults, 0));
  inst.component->terminate();
}

TEST(WindowsState, TheOtherBuildsBytesRestoreAndSaveBackUnchanged)
{
  Instance inst;
  ASSERT_TRUE(inst.Ok());
  ASSERT_EQ(Code(inst.component->initialize(&inst.app)), kComOk);
  const std::vector<uint8_t> bytes = StateBytes(kEdited, 1);
  MemoryStream restore(bytes);
  ASSERT_EQ(Code(inst.controller->setState(&restore)), kComOk);
  EXPECT_EQ(restore.pos, 124u);
  for (Vst::ParamID id = 0; id < 15; ++id)
    EXPECT_NEAR(Plain(inst, id), kEdited[id], 1e-9 * (1 + std::abs(kEdited[id]))) << id;
  EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 1.0);

  MemoryStream saved;
  ASSERT_EQ(Code(inst.controller->getState(&saved)), kComOk);
  EXPECT_EQ(saved.data, bytes);
  inst.component->terminate();
}

TEST(WindowsState, RestoredInstanceSoundsLikeTheOneThatSaved)
{
  Instance a, b;
  ASSERT_TRUE(a.Ok() && b.Ok());
  a.Start(44100, 256, Vst::kSample64);
  b.Start(44100, 256, Vst::kSample64);
  const std::pair<Vst::ParamID, double> edits[] = {{0, 0.6}, {2, 0.9},   {4, 0.0},  {6, 1.0 / 3},
                                                   {9, 1.0}, {11, 0.45}, {12, 0.7}, {13, 0.8}};
  for (auto [id, v] : edits) a.controller->setParamNormalized(id, v);
  MemoryStream stream;
  ASSERT_EQ(Code(a.controller->getState(&stream)), kComOk);
  ASSERT_EQ(stream.data.size(), 124u);
  stream.Rewind();
  ASSERT_EQ(Code(b.controller->setState(&stream)), kComOk);
  for (Vst::ParamID id = 0; id < 15; ++id)
    EXPECT_EQ(b.controller->getParamNormalized(id), a.controller->getParamNormalized(id)) << id;
  for (int i = 0; i < 20; ++i)
  {
    Instance::Block<double> blockA(256), blockB(256);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 256; ++s) blockA.in[c][s] = blockB.in[c][s] = std::sin(0.01 * (i * 256 + s) + c);
    a.Run(blockA);
    b.Run(blockB);
    ASSERT_EQ(blockA.out, blockB.out) << "block " << i;
  }
  a.Stop();
  b.Stop();
}
