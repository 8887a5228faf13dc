// Saved state through the edit controller, and the component's own state slots.

#include "Instance.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::Instance;
using host::MemoryStream;

namespace
{
constexpr ParamID kBypassId = 0x62706173;

std::vector<uint8_t> StateBytes(const double (&values)[15], int32 flag)
{
  std::vector<uint8_t> bytes(124);
  std::memcpy(bytes.data(), values, 120);
  std::memcpy(bytes.data() + 120, &flag, 4);
  return bytes;
}

const double kDefaults[15] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 250, 2500, 100, 0};

double Plain(Instance& inst, ParamID id)
{
  return inst.controller->normalizedParamToPlain(id, inst.controller->getParamNormalized(id));
}
}  // namespace

TEST(AdapterState, FreshInstanceSavesTheDefaultsIn124Bytes)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  MemoryStream stream;
  ASSERT_EQ(inst.controller->getState(&stream), kResultOk);
  EXPECT_EQ(stream.data, StateBytes(kDefaults, 0));
  inst.component->terminate();
}

TEST(AdapterState, ComponentAndControllerSlotsAnswerApart)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  MemoryStream stream;
  // The component's state holds nothing, and saying so is a success.
  EXPECT_EQ(inst.component->getState(&stream), kResultOk);
  EXPECT_TRUE(stream.data.empty());
  MemoryStream restore(StateBytes(kDefaults, 1));
  EXPECT_EQ(inst.component->setState(&restore), kNotImplemented);
  EXPECT_EQ(restore.pos, 0u);
  EXPECT_EQ(inst.controller->setComponentState(&restore), kNotImplemented);
  EXPECT_EQ(restore.pos, 0u);
  EXPECT_EQ(inst.controller->setState(&restore), kResultOk);
  EXPECT_EQ(restore.pos, 124u);
  EXPECT_EQ(inst.controller->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(inst.controller->setState(nullptr), kInvalidArgument);
  inst.component->terminate();
}

TEST(AdapterState, RoundTripGivesTheSecondInstanceTheSameSound)
{
  Instance a, b;
  a.Start(48000, 256);
  b.Start(48000, 256);
  const std::pair<ParamID, double> edits[] = {{0, 0.6}, {2, 0.9}, {4, 0.0}, {6, 1.0 / 3}, {9, 1.0},
                                              {11, 0.45}, {12, 0.7}, {13, 0.8}};
  for (auto [id, v] : edits) a.controller->setParamNormalized(id, v);
  MemoryStream stream;
  ASSERT_EQ(a.controller->getState(&stream), kResultOk);
  ASSERT_EQ(stream.data.size(), 124u);
  stream.Rewind();
  ASSERT_EQ(b.controller->setState(&stream), kResultOk);
  for (ParamID id = 0; id < 15; ++id)
    EXPECT_EQ(b.controller->getParamNormalized(id), a.controller->getParamNormalized(id)) << id;

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> dist(-1, 1);
  for (int i = 0; i < 30; ++i)
  {
    Instance::Block<double> blockA(256), blockB(256);
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < 256; ++s) blockA.in[c][s] = blockB.in[c][s] = dist(rng);
    a.Run(blockA);
    b.Run(blockB);
    ASSERT_EQ(blockA.out, blockB.out) << "block " << i;
  }
  a.Stop();
  b.Stop();
}

TEST(AdapterState, RestoredValuesAreClampedNotRounded)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  double values[15];
  std::memcpy(values, kDefaults, sizeof(values));
  values[0] = 30;  // gain above its range
  values[3] = 0.5;  // between the two steps of a switch
  values[6] = 2.7;
  values[11] = 10;  // below "Low Freq"
  values[13] = 50.5;
  MemoryStream stream(StateBytes(values, 2));
  ASSERT_EQ(inst.controller->setState(&stream), kResultOk);
  EXPECT_EQ(Plain(inst, 0), 20.0);
  EXPECT_EQ(inst.controller->getParamNormalized(3), 0.5);
  EXPECT_NEAR(inst.controller->getParamNormalized(6), 2.7 / 3, 1e-15);
  EXPECT_EQ(Plain(inst, 11), 50.0);
  EXPECT_EQ(inst.controller->getParamNormalized(13), 0.505);
  EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), 1.0);  // flag 2 is on
  MemoryStream saved;
  inst.controller->getState(&saved);
  int32 flag = 0;
  std::memcpy(&flag, saved.data.data() + 120, 4);
  EXPECT_EQ(flag, 1);
  inst.component->terminate();
}

TEST(AdapterState, ShortLongFailingAndNonNumberStreams)
{
  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t failFrom;
    tresult result;
    double expectedGainLow;  // dB
    double expectedBypass;  // host bypass after the call
    size_t readTo;
  };
  double values[15];
  std::memcpy(values, kDefaults, sizeof(values));
  values[0] = -12;
  std::vector<uint8_t> full = StateBytes(values, 1);
  std::vector<uint8_t> longer = full;
  longer.resize(200, 0xEE);
  std::vector<uint8_t> only120(full.begin(), full.begin() + 120);
  std::vector<uint8_t> fourBytes(full.begin(), full.begin() + 4);  // half of the first value
  double nanValues[15];
  std::memcpy(nanValues, values, sizeof(values));
  nanValues[0] = std::numeric_limits<double>::quiet_NaN();
  nanValues[11] = std::numeric_limits<double>::infinity();
  std::vector<uint8_t> withNan = StateBytes(nanValues, 0);

  Case cases[] = {
    {"exact", full, SIZE_MAX, kResultOk, -12, 1, 124},
    {"longer: the rest stays unread", longer, SIZE_MAX, kResultOk, -12, 1, 124},
    {"120 bytes, the flag read succeeds empty", only120, SIZE_MAX, kResultOk, -12, 0, 120},
    {"120 bytes, the flag read fails", only120, 120, kResultFalse, -12, 0.5 /* unchanged */, 120},
    {"failing from the start", full, 0, kResultFalse, 3 /* unchanged */, 0.5, 0},
    {"not numbers keep the current values", withNan, SIZE_MAX, kResultOk, 3, 0, 124},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Instance inst;
    ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
    inst.controller->setParamNormalized(0, (3.0 + 60) / 80);  // current gain 3 dB
    // A host bypass that only a successful restore may change: on for "unchanged" rows.
    inst.controller->setParamNormalized(kBypassId, c.expectedBypass == 0.5 ? 1.0 : 0.0);
    MemoryStream stream(c.bytes);
    stream.failReadsFrom = c.failFrom;
    EXPECT_EQ(inst.controller->setState(&stream), c.result);
    EXPECT_NEAR(Plain(inst, 0), c.expectedGainLow, 1e-12);
    EXPECT_NEAR(Plain(inst, 11), 250.0, 1e-9);
    EXPECT_EQ(inst.controller->getParamNormalized(kBypassId), c.expectedBypass == 0.5 ? 1.0 : c.expectedBypass);
    EXPECT_EQ(stream.pos, c.readTo);
    inst.component->terminate();
  }
  {
    // Half of a value: its high-order bytes stay those of the current value.
    Instance inst;
    ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
    inst.controller->setParamNormalized(0, (3.0 + 60) / 80);
    double current = -60 + 80 * ((3.0 + 60) / 80);
    MemoryStream stream(fourBytes);
    ASSERT_EQ(inst.controller->setState(&stream), kResultOk);
    double expected = current;
    std::memcpy(&expected, full.data(), 4);
    EXPECT_EQ(Plain(inst, 0), expected);
    inst.component->terminate();
  }
}

TEST(AdapterState, AWriteFailureGoesUnnoticed)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  MemoryStream stream;
  stream.failWrites = true;
  EXPECT_EQ(inst.controller->getState(&stream), kResultOk);
  inst.component->terminate();
}

// One thread runs audio while another automates parameters and restores states;
// the instance lock keeps every block whole. Meant for the ThreadSanitizer tree.
TEST(AdapterConcurrency, AudioWhileTheMainThreadChangesEverything)
{
  Instance inst;
  inst.Start(44100, 128);
  std::atomic<bool> stop{false};
  std::atomic<bool> allFinite{true};
  std::thread audio([&] {
    Instance::Block<double> block(128);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-1, 1);
    while (!stop.load())
    {
      for (auto& ch : block.in)
        for (auto& s : ch) s = dist(rng);
      if (inst.processor->process(block.data) != kResultOk) allFinite = false;
      for (auto& ch : block.out)
        for (double s : ch)
          if (!std::isfinite(s)) allFinite = false;
    }
  });
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 300; ++i)
  {
    inst.controller->setParamNormalized(static_cast<ParamID>(i % 15), unit(rng));
    if (i % 25 == 0)
    {
      MemoryStream state;
      inst.controller->getState(&state);
      state.Rewind();
      inst.controller->setState(&state);
      inst.controller->setParamNormalized(kBypassId, 0.0);
    }
  }
  stop = true;
  audio.join();
  EXPECT_TRUE(allFinite.load());
  inst.Stop();
}

// Hosts that keep their own copy of the parameter values hear when to read them again.
TEST(AdapterState, TheHostIsToldWhenValuesChangeWithoutItsEdits)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  const std::string restart = "restart " + std::to_string(kParamValuesChanged);
  ASSERT_EQ(inst.controller->setComponentHandler(&inst.handler), kResultOk);
  EXPECT_EQ(inst.handler.log, std::vector<std::string>({restart}));
  inst.handler.log.clear();
  // Activation changes no value: a host that activates while it automates must not be told to re-read.
  inst.component->setActive(true);
  inst.component->setActive(false);
  inst.component->setActive(true);
  EXPECT_TRUE(inst.handler.log.empty());
  MemoryStream stream(StateBytes(kDefaults, 0));
  ASSERT_EQ(inst.controller->setState(&stream), kResultOk);
  EXPECT_EQ(inst.handler.log, std::vector<std::string>({restart}));
  inst.handler.log.clear();
  inst.controller->setParamNormalized(0, 0.5);  // the host's own change: nothing to tell
  EXPECT_TRUE(inst.handler.log.empty());
  inst.controller->setComponentHandler(nullptr);
  inst.component->terminate();
}
