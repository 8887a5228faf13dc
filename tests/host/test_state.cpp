// Saved state through the edit controller, and the component's own state slots.

#include "Instance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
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

// The three calls that restore the state: the component's own, the controller's copy of it and
// the controller's state.
struct RestoreCall
{
  const char* name;
  bool componentSide;  // an empty stream is the empty state earlier versions saved
  tresult (*restore)(Instance&, IBStream*);
};
const RestoreCall kRestoreCalls[] = {
  {"IComponent::setState", true, [](Instance& i, IBStream* s) { return i.component->setState(s); }},
  {"IEditController::setComponentState", true,
   [](Instance& i, IBStream* s) { return i.controller->setComponentState(s); }},
  {"IEditController::setState", false, [](Instance& i, IBStream* s) { return i.controller->setState(s); }},
};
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

// The component's state is the same 124 bytes as the controller's, so a host that takes its
// values from the component's state alone reads the real ones; an empty component state (what
// earlier versions saved) is a complete one that changes nothing.
TEST(AdapterState, TheComponentCarriesTheSameState)
{
  Instance a;
  ASSERT_EQ(a.component->initialize(&a.app), kResultOk);
  const std::pair<ParamID, double> edits[] = {{0, 0.6}, {4, 0.0}, {6, 1.0 / 3}, {11, 0.45}, {13, 0.8}, {kBypassId, 1}};
  for (auto [id, v] : edits) a.controller->setParamNormalized(id, v);
  MemoryStream fromComponent, fromController;
  ASSERT_EQ(a.component->getState(&fromComponent), kResultOk);
  ASSERT_EQ(a.controller->getState(&fromController), kResultOk);
  ASSERT_EQ(fromComponent.data.size(), 124u);
  EXPECT_EQ(fromComponent.data, fromController.data);
  EXPECT_EQ(a.component->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(a.controller->getState(nullptr), kInvalidArgument);

  for (const RestoreCall& call : kRestoreCalls)
  {
    SCOPED_TRACE(call.name);
    Instance b;
    ASSERT_EQ(b.component->initialize(&b.app), kResultOk);
    ASSERT_EQ(b.controller->setComponentHandler(&b.handler), kResultOk);
    b.handler.log.clear();
    MemoryStream empty;
    EXPECT_EQ(call.restore(b, &empty), call.componentSide ? kResultOk : kResultFalse);
    MemoryStream saved;
    ASSERT_EQ(b.component->getState(&saved), kResultOk);
    EXPECT_EQ(saved.data, StateBytes(kDefaults, 0));
    EXPECT_TRUE(b.handler.log.empty());

    MemoryStream restore(fromComponent.data);
    ASSERT_EQ(call.restore(b, &restore), kResultOk);
    EXPECT_EQ(restore.pos, 124u);
    for (ParamID id = 0; id < 15; ++id)
      EXPECT_EQ(b.controller->getParamNormalized(id), a.controller->getParamNormalized(id)) << id;
    EXPECT_EQ(b.controller->getParamNormalized(kBypassId), 1.0);
    MemoryStream again;
    ASSERT_EQ(b.controller->getState(&again), kResultOk);
    EXPECT_EQ(again.data, fromController.data);
    EXPECT_EQ(call.restore(b, nullptr), kInvalidArgument);
    b.controller->setComponentHandler(nullptr);
    b.component->terminate();
  }
  a.component->terminate();
}

TEST(AdapterState, RoundTripGivesTheSecondInstanceTheSameSound)
{
  Instance a, b;
  a.Start(48000, 256);
  b.Start(48000, 256);
  const std::pair<ParamID, double> edits[] = {{0, 0.6}, {2, 0.9},   {4, 0.0},  {6, 1.0 / 3},
                                              {9, 1.0}, {11, 0.45}, {12, 0.7}, {13, 0.8}};
  for (auto [id, v] : edits) a.controller->setParamNormalized(id, v);
  MemoryStream stream;
  ASSERT_EQ(a.controller->getState(&stream), kResultOk);
  ASSERT_EQ(stream.data.size(), 124u);
  stream.Rewind();
  ASSERT_EQ(b.controller->setState(&stream), kResultOk);
  for (ParamID id = 0; id < 15; ++id)
    EXPECT_EQ(b.controller->getParamNormalized(id), a.controller->getParamNormalized(id)) << id;

  tvtest::Noise<> noise(5);
  for (int i = 0; i < 30; ++i)
  {
    Instance::Block<double> blockA(256), blockB(256);
    for (int c = 0; c < 2; ++c)
    {
      noise.Fill(blockA.in[c]);
      std::copy(blockA.in[c].begin(), blockA.in[c].end(), blockB.in[c].begin());
    }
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
  values[0] = 30;   // gain above its range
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

// Restores from streams that end early, fail part-way, deliver short counts or never say how
// much they moved. Only the bytes a stream says it delivered count: those values are applied
// (a value delivered in part keeps its high-order bytes from the current value, one that is not
// a number stays as it was), the host-bypass flag only after all fifteen, and kResultOk only
// when all 124 bytes arrived. What the instance then holds is read back exactly from a save.
TEST(AdapterState, ShortLongFailingAndNonNumberStreams)
{
  const double stored[15] = {-12.345, 7.77, -33.3, 0, 1, 0, 2, 1, 3, 1, 0, 1234.5678, 9876.54321, 42.42, 1};
  const std::vector<uint8_t> full = StateBytes(stored, 0);
  std::vector<uint8_t> longer = full;
  longer.resize(200, 0xEE);
  double notNumbers[15];
  std::memcpy(notNumbers, stored, sizeof(notNumbers));
  notNumbers[0] = std::numeric_limits<double>::quiet_NaN();
  notNumbers[11] = std::numeric_limits<double>::infinity();
  const std::vector<uint8_t> withNan = StateBytes(notNumbers, 0);
  auto first = [&](size_t n) { return std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)); };

  struct Case
  {
    const char* what;
    std::vector<uint8_t> bytes;
    std::function<void(MemoryStream&)> configure;
    size_t delivered;  // of the 124 bytes
    size_t readTo;
    bool emptyState = false;  // nothing delivered, and the read answered kResultOk
  };
  auto plain = [](MemoryStream&) {};
  auto failFrom = [](size_t n) { return [n](MemoryStream& s) { s.failReadsFrom = n; }; };
  auto perRead = [](size_t n) { return [n](MemoryStream& s) { s.maxPerRead = n; }; };
  const Case cases[] = {
    {"exact", full, plain, 124, 124},
    {"longer: the rest stays unread", longer, plain, 124, 124},
    {"empty", {}, plain, 0, 0, true},
    {"ends after half a value", first(4), plain, 4, 4},
    {"ends inside Low Freq", first(90), plain, 90, 90},
    {"ends before the flag", first(120), plain, 120, 120},
    {"ends inside the flag", first(122), plain, 122, 122},
    {"fails from the start", full, failFrom(0), 0, 0},
    {"fails after half a value", full, failFrom(4), 4, 4},
    {"fails inside Low Freq", full, failFrom(90), 90, 90},
    {"fails at the flag", full, failFrom(120), 120, 120},
    {"fails inside the flag", full, failFrom(122), 122, 122},
    {"delivers 4 bytes a read", full, perRead(4), 4, 4},
    {"delivers 90 bytes a read", full, perRead(90), 90, 90},
    {"never says how many bytes it delivered", full, [](MemoryStream& s) { s.reportsCounts = false; }, 0, 120, true},
  };
  const double lo[15] = {-60, -60, -60, 0, 0, 0, 0, 0, 0, 0, 0, 50, 200, 0, 0};
  const double hi[15] = {20, 20, 20, 1, 1, 1, 3, 3, 3, 1, 1, 5000, 18000, 100, 1};

  auto run = [&](const RestoreCall& call, const char* what, const std::vector<uint8_t>& bytes,
                 const std::function<void(MemoryStream&)>& configure, size_t delivered, size_t readTo,
                 bool emptyState) {
    SCOPED_TRACE(std::string(call.name) + ": " + what);
    Instance inst;
    ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
    ASSERT_EQ(inst.controller->setComponentHandler(&inst.handler), kResultOk);
    inst.controller->setParamNormalized(0, (3.0 + 60) / 80);  // current gain 3 dB
    inst.controller->setParamNormalized(kBypassId, 1.0);      // the stream's flag is 0
    MemoryStream before;
    ASSERT_EQ(inst.controller->getState(&before), kResultOk);
    inst.handler.log.clear();

    MemoryStream stream(bytes);
    configure(stream);
    EXPECT_EQ(call.restore(inst, &stream),
              delivered == 124 || (emptyState && call.componentSide) ? kResultOk : kResultFalse);
    EXPECT_EQ(stream.pos, readTo);

    std::vector<uint8_t> expected = before.data;
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(delivered, 120)), expected.begin());
    for (int i = 0; i < 15; ++i)
    {
      double v, was;
      std::memcpy(&v, expected.data() + 8 * i, 8);
      std::memcpy(&was, before.data.data() + 8 * i, 8);
      v = std::isfinite(v) ? std::min(std::max(v, lo[i]), hi[i]) : was;
      std::memcpy(expected.data() + 8 * i, &v, 8);
    }
    if (delivered == 124) std::copy(bytes.begin() + 120, bytes.begin() + 124, expected.begin() + 120);
    MemoryStream after;
    ASSERT_EQ(inst.controller->getState(&after), kResultOk);
    EXPECT_EQ(after.data, expected);
    // The host hears of changed values whenever any arrived.
    EXPECT_EQ(inst.handler.log.size(), delivered > 0 ? 1u : 0u);
    inst.controller->setComponentHandler(nullptr);
    inst.component->terminate();
  };
  for (const RestoreCall& call : kRestoreCalls)
  {
    for (const Case& c : cases) run(call, c.what, c.bytes, c.configure, c.delivered, c.readTo, c.emptyState);
    run(call, "not numbers keep the current values", withNan, plain, 124, 124, false);
  }
}

// Saving to a stream that takes fewer bytes than given, whether it says so with its answer or
// only with its byte count, or never says how many it took: the host learns that the save failed.
TEST(AdapterState, AFailedWriteIsReported)
{
  struct Case
  {
    const char* what;
    size_t capacity;
    tresult answerWhenFull;
    bool reportsCounts, failWrites;
    tresult result;
  } cases[] = {
    {"room for everything", SIZE_MAX, kResultOk, true, false, kResultOk},
    {"room for exactly 124 bytes", 124, kResultFalse, true, false, kResultOk},
    {"every write fails", SIZE_MAX, kResultOk, true, true, kResultFalse},
    {"full from the start, answering ok", 0, kResultOk, true, false, kResultFalse},
    {"full inside the values, answering ok", 60, kResultOk, true, false, kResultFalse},
    {"full before the flag, answering ok", 120, kResultOk, true, false, kResultFalse},
    {"full inside the flag, answering ok", 122, kResultOk, true, false, kResultFalse},
    {"full inside the values, answering false", 60, kResultFalse, true, false, kResultFalse},
    {"full inside the flag, answering false", 122, kResultFalse, true, false, kResultFalse},
    {"never says how many bytes it took", SIZE_MAX, kResultOk, false, false, kResultFalse},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Instance inst;
    ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
    MemoryStream stream;
    stream.capacity = c.capacity;
    stream.answerWhenFull = c.answerWhenFull;
    stream.reportsCounts = c.reportsCounts;
    stream.failWrites = c.failWrites;
    EXPECT_EQ(inst.controller->getState(&stream), c.result);
    if (c.result == kResultOk)
    {
      EXPECT_EQ(stream.data, StateBytes(kDefaults, 0));
    }
    inst.component->terminate();
  }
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
    tvtest::Noise<> noise(7);
    while (!stop.load())
    {
      for (auto& ch : block.in) noise.Fill(ch);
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
