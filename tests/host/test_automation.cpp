// Parameter values that come with the audio blocks, as automating hosts send
// them (Ardour sends them no other way), and the same values sent both ways.

#include "../common/Butterworth.h"
#include "Instance.h"

#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <complex>
#include <limits>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::FillNoise;
using host::Instance;
using host::MemoryStream;
using host::ParamChanges;

namespace
{
constexpr ParamID kHostBypass = 0x62706173;
constexpr ParamID kPreset = 0x70727374;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double DbToAmp(double dB) { return std::pow(10.0, dB / 20.0); }
double GainNormalised(double dB) { return (dB + 60.0) / 80.0; }
// The crossover frequencies' shaped normalisation (shape 3.5).
double FreqNormalised(double hz, double lo, double hi) { return std::pow((hz - lo) / (hi - lo), 1.0 / 3.5); }

// How a value reaches the instance: the host's parameter call, the block, or both (as JUCE does).
enum class Road
{
  kCall,
  kBlock,
  kBoth,
};

struct Change
{
  int block;  // the value lands before this block
  ParamID id;
  double value;  // normalised
};

// Noise blocks through inst, every change sent on the road given. On the block
// road a value comes as automation does: a ramp whose last point is the value.
std::vector<std::vector<double>> Play(Instance& inst, Road road, const std::vector<Change>& changes, int nBlocks,
                                      int frames = 64, unsigned seed = 1)
{
  std::vector<std::vector<double>> out(8);
  ParamChanges queues;
  for (int b = 0; b < nBlocks; ++b)
  {
    Instance::Block<double> block(frames);
    FillNoise(block, seed + static_cast<unsigned>(b));
    for (const Change& c : changes)
    {
      if (c.block != b) continue;
      if (road != Road::kBlock) inst.controller->setParamNormalized(c.id, c.value);
      if (road != Road::kCall)
      {
        queues.Add(c.id, 1.0 - c.value, 0);
        queues.Add(c.id, c.value, frames - 1);
      }
    }
    inst.Run(block, queues);
    for (int ch = 0; ch < 8; ++ch) out[ch].insert(out[ch].end(), block.out[ch].begin(), block.out[ch].end());
  }
  return out;
}

std::vector<uint8_t> SavedState(Instance& inst)
{
  MemoryStream stream;
  EXPECT_EQ(inst.controller->getState(&stream), kResultOk);
  return stream.data;
}

double Plain(Instance& inst, ParamID id)
{
  return inst.controller->normalizedParamToPlain(id, inst.controller->getParamNormalized(id));
}

// Impulse response of every output, kLen samples from the next block on.
std::vector<std::vector<double>> ImpulseResponse(Instance& inst, int frames, int len)
{
  std::vector<std::vector<double>> response(8);
  for (int offset = 0; offset < len; offset += frames)
  {
    Instance::Block<double> block(frames);
    if (offset == 0) block.in[0][0] = block.in[1][0] = 1.0;
    inst.Run(block);
    for (int ch = 0; ch < 8; ++ch) response[ch].insert(response[ch].end(), block.out[ch].begin(), block.out[ch].end());
  }
  return response;
}
}  // namespace

TEST(BlockBorneValues, AGainStepMidStreamScalesItsBandByTheDecibels)
{
  struct Case
  {
    ParamID gain, route;
    double routeValue;  // the band alone on output pair `pair`
    int pair;
    double dB;
  } cases[] = {
    {2, 8, 1.0, 3, -60.0},  // Gain High to -60 dB
    {0, 6, 1.0 / 3, 1, 12.0},
    {1, 7, 2.0 / 3, 2, -6.5},
  };
  constexpr int kFrames = 64, kStep = 20, kBlocks = 250;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "gain " << c.gain << " to " << c.dB << " dB");
    Instance automated, reference;
    automated.Start(44100, kFrames);
    reference.Start(44100, kFrames);
    const std::vector<Change> route = {{0, c.route, c.routeValue}};
    std::vector<Change> script = route;
    script.push_back({kStep, c.gain, GainNormalised(c.dB)});
    const auto out = Play(automated, Road::kBlock, script, kBlocks, kFrames);
    const auto ref = Play(reference, Road::kBlock, route, kBlocks, kFrames);

    const size_t step = kStep * kFrames;
    const double g = DbToAmp(c.dB);
    for (int ch = 0; ch < 8; ++ch)
    {
      if (ch / 2 != c.pair)
      {
        EXPECT_EQ(out[ch], ref[ch]) << "output " << ch << " does not carry the band";
        continue;
      }
      for (size_t s = 0; s < step; ++s) ASSERT_EQ(out[ch][s], ref[ch][s]) << "before the step, sample " << s;
      bool moved = false;
      for (size_t s = step; s < step + kFrames; ++s) moved |= out[ch][s] != ref[ch][s];
      EXPECT_TRUE(moved) << "the block that carries the value already glides";
      // Once the glide has come to rest the band is the reference's times the gain.
      for (size_t s = (kBlocks - 50) * kFrames; s < out[ch].size(); ++s)
        ASSERT_NEAR(out[ch][s], g * ref[ch][s], 1e-9 * std::abs(g * ref[ch][s])) << "sample " << s;
    }
    EXPECT_NEAR(Plain(automated, c.gain), c.dB, 1e-9);
    automated.Stop();
    reference.Stop();
  }
}

// The low crossover moves from 250 Hz to 1000 Hz with one block-borne value:
// measured later and later after it, the bands come ever closer to the
// analytic responses at 1000 Hz, and once at rest they are those.
TEST(BlockBorneValues, ACrossoverGlidesToTheButterworthResponseAtTheNewCutoff)
{
  constexpr double kRate = 44100;
  constexpr int kFrames = 64, kLen = 8192;
  const double oldFc = 250 / kRate, newFc = 1000 / kRate, highFc = 2500 / kRate;
  using butterworth::Response;
  auto expected = [&](double lowFc, double w) {
    return std::array<std::complex<double>, 2>{Response(4, lowFc, w, false),
                                               Response(4, lowFc, w, true) * Response(4, highFc, w, false)};
  };
  // Largest deviation of the low and mid bands (outputs 1 and 2) from the responses at lowFc.
  auto deviation = [&](const std::vector<std::vector<double>>& h, double lowFc) {
    double worst = 0;
    for (double hz : {100.0, 400.0, 1000.0, 2000.0, 6000.0})
    {
      const double w = 2 * butterworth::kPi * hz / kRate;
      const auto want = expected(lowFc, w);
      for (int band = 0; band < 2; ++band)
        for (int c = 0; c < 2; ++c)
        {
          std::complex<double> measured = 0;
          const std::vector<double>& x = h[static_cast<size_t>(2 * (band + 1) + c)];
          for (size_t s = 0; s < x.size(); ++s) measured += x[s] * std::polar(1.0, -w * static_cast<double>(s));
          worst = std::max(worst, std::abs(measured - want[static_cast<size_t>(band)]));
        }
    }
    return worst;
  };

  double previous = kInf;
  for (int wait : {0, 2, 6, 300})
  {
    SCOPED_TRACE(testing::Message() << "impulse " << wait << " blocks after the change");
    Instance inst;
    inst.Start(kRate, kFrames);
    ParamChanges queues;
    queues.Add(6, 1.0 / 3);  // low band to output 1
    queues.Add(7, 2.0 / 3);  // mid band to output 2
    queues.Add(8, 1.0);      // high band to output 3
    Instance::Block<double> silence(kFrames);
    inst.Run(silence, queues);
    inst.Settle(kFrames, 300);
    EXPECT_LT(deviation(ImpulseResponse(inst, kFrames, kLen), oldFc), 1e-6) << "at 250 Hz before the change";

    queues.Add(11, FreqNormalised(1000, 50, 5000));
    if (wait == 0)
    {
      // The impulse rides on the block that carries the value.
      Instance::Block<double> block(kFrames);
      block.in[0][0] = block.in[1][0] = 1.0;
      inst.Run(block, queues);
      auto h = ImpulseResponse(inst, kFrames, kLen - kFrames);
      for (int ch = 0; ch < 8; ++ch) h[ch].insert(h[ch].begin(), block.out[ch].begin(), block.out[ch].end());
      const double d = deviation(h, newFc);
      EXPECT_LT(d, previous);
      previous = d;
    }
    else
    {
      inst.Run(silence, queues);
      for (int i = 1; i < wait; ++i) inst.Run(silence);
      const double d = deviation(ImpulseResponse(inst, kFrames, kLen), newFc);
      EXPECT_LT(d, previous);
      previous = d;
    }
    EXPECT_NEAR(Plain(inst, 11), 1000.0, 1e-9);
    inst.Stop();
  }
  EXPECT_LT(previous, 1e-6) << "at rest: the responses at 1000 Hz";
}

TEST(BlockBorneValues, HostBypassComesAndGoesWithTheBlocks)
{
  struct Step
  {
    double value;
    bool bypassed;
  } steps[] = {{1.0, true}, {0.49, false}, {0.5, true}, {0.0, false}};
  Instance inst;
  inst.Start(48000, 128);
  ParamChanges queues;
  unsigned seed = 1;
  for (const Step& step : steps)
  {
    SCOPED_TRACE(testing::Message() << "Bypass " << step.value);
    Instance::Block<double> block(128);
    FillNoise(block, seed++);
    queues.Add(kHostBypass, step.value);
    inst.Run(block, queues);
    EXPECT_EQ(inst.controller->getParamNormalized(kHostBypass), step.bypassed ? 1.0 : 0.0);
    EXPECT_EQ(block.out[0] == block.in[0] && block.out[1] == block.in[1], step.bypassed);
    for (int c = 2; c < 8 && step.bypassed; ++c)
      for (double s : block.out[c]) ASSERT_EQ(s, 0.0);
  }
  inst.Stop();
}

// Ardour restores a session by sending its parameter values with the first
// blocks; they apply on top of whatever a restore set, and a later restore wins.
TEST(BlockBorneValues, ARestoreFollowedByBlockBorneValues)
{
  const std::vector<Change> session = {{0, 0, 0.3}, {0, 1, 0.9},  {0, 2, 0.0},  {0, 5, 0.0},   {0, 6, 1.0 / 3},
                                       {0, 9, 1.0}, {0, 11, 0.6}, {0, 12, 0.2}, {0, 13, 0.65}, {1, 10, 1.0}};
  Instance fromBlocks, fromCalls, fresh;
  fromBlocks.Start(44100, 64);
  fromCalls.Start(44100, 64);
  ASSERT_EQ(fresh.component->initialize(&fresh.app), kResultOk);
  const std::vector<uint8_t> defaults = SavedState(fresh);

  // A restore of another state first, as a session with a saved chunk does.
  Instance other;
  ASSERT_EQ(other.component->initialize(&other.app), kResultOk);
  for (ParamID id : {0u, 3u, 11u, 14u}) other.controller->setParamNormalized(id, 0.8);
  MemoryStream restore(SavedState(other));
  fromBlocks.handler.log.clear();
  ASSERT_EQ(fromBlocks.controller->setState(&restore), kResultOk);
  const std::string restart = "restart " + std::to_string(kParamValuesChanged);
  EXPECT_EQ(fromBlocks.handler.log, std::vector<std::string>({restart}));

  restore.Rewind();
  ASSERT_EQ(fromCalls.controller->setState(&restore), kResultOk);  // the same start for both
  fromBlocks.handler.log.clear();
  const auto a = Play(fromBlocks, Road::kBlock, session, 100);
  const auto b = Play(fromCalls, Road::kCall, session, 100);
  EXPECT_EQ(a, b);
  EXPECT_EQ(SavedState(fromBlocks), SavedState(fromCalls));
  EXPECT_TRUE(fromBlocks.handler.log.empty()) << "values from the host's own blocks are nothing to tell it";

  // A restore after the blocks wins, and no block-borne value comes back.
  MemoryStream reset(defaults);
  ASSERT_EQ(fromBlocks.controller->setState(&reset), kResultOk);
  Play(fromBlocks, Road::kBlock, {}, 3);
  EXPECT_EQ(SavedState(fromBlocks), defaults);
  fromBlocks.Stop();
  fromCalls.Stop();
  fresh.component->terminate();
  other.component->terminate();
}

TEST(BlockBorneValues, BothRoadsTogetherSoundAsTheParameterCallsAlone)
{
  const std::vector<Change> script = {{0, 6, 1.0 / 3},        {0, 8, 1.0},   {3, 0, 0.6},   {5, 11, 0.3},
                                      {5, 12, 0.8},           {9, 9, 1.0},   {12, 13, 0.7}, {15, kHostBypass, 1.0},
                                      {18, kHostBypass, 0.0}, {20, 14, 1.0}, {24, 14, 0.0}, {26, 4, 0.0},
                                      {30, 11, 0.05},         {30, 2, 0.2},  {35, 10, 1.0}, {40, 3, 0.7},
                                      {45, 12, 0.1},          {50, 7, 0.5},  {55, 1, 1.0}};
  Instance call, block, both;
  for (Instance* inst : {&call, &block, &both}) inst->Start(44100, 64);
  const auto expected = Play(call, Road::kCall, script, 80);
  const struct
  {
    Instance* inst;
    Road road;
    const char* what;
  } others[] = {{&block, Road::kBlock, "the blocks alone"}, {&both, Road::kBoth, "both roads"}};
  for (const auto& other : others)
  {
    SCOPED_TRACE(other.what);
    EXPECT_EQ(Play(*other.inst, other.road, script, 80), expected);
    EXPECT_EQ(SavedState(*other.inst), SavedState(call));
    for (ParamID id = 0; id < 15; ++id)
      EXPECT_EQ(other.inst->controller->getParamNormalized(id), call.controller->getParamNormalized(id)) << id;
  }
  for (Instance* inst : {&call, &block, &both}) inst->Stop();
}

// What names no parameter of the instance, or is no number, changes nothing;
// values beyond 0..1 are taken as the nearest end.
TEST(BlockBorneValues, WhatIsNoValueIsIgnoredAndTheRestIsClamped)
{
  struct Case
  {
    ParamID id;
    double before;  // sent in an earlier block; NaN: nothing sent
    double value;
    double expected;  // normalised afterwards; NaN: every value as it was
  } cases[] = {
    {kPreset, kNaN, 0.7, kNaN},    {15, kNaN, 0.3, kNaN},         {0xFFFFFFFFu, kNaN, 0.3, kNaN},
    {13, kNaN, kNaN, kNaN},        {kHostBypass, 1.0, kNaN, 1.0}, {13, 0.5, 1.7, 1.0},
    {13, kNaN, -3.0, 0.0},         {0, kNaN, kInf, 1.0},          {0, kNaN, -kInf, 0.0},
    {kHostBypass, kNaN, 7.0, 1.0}, {kHostBypass, 1.0, -1.0, 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "id " << c.id << ": " << c.before << " then " << c.value);
    Instance inst;
    inst.Start(44100, 64);
    ParamChanges queues;
    Instance::Block<double> block(64);
    if (!std::isnan(c.before))
    {
      queues.Add(c.id, c.before);
      inst.Run(block, queues);
    }
    const std::vector<uint8_t> before = SavedState(inst);
    queues.Add(c.id, c.value);
    inst.Run(block, queues);
    if (std::isnan(c.expected))
      EXPECT_EQ(SavedState(inst), before);
    else
      EXPECT_EQ(inst.controller->getParamNormalized(c.id), c.expected);
    inst.Stop();
  }
}

// Broken parameter changes from a host: what is broken is passed over, and the
// good queue after it still applies where the host lets it be reached.
TEST(BlockBorneValues, BrokenChangesArePassedOver)
{
  struct Case
  {
    const char* what;
    void (*breakIt)(ParamChanges&);  // given a queue for Dry/Wet (0.25 last) and one for Gain Low (0.5)
    double dryWet, gainLow;          // normalised afterwards
  } cases[] = {
    {"a negative queue count", [](ParamChanges& q) { q.claimedQueues = -3; }, 1.0, 0.75},
    {"a queue count beyond any host's", [](ParamChanges& q) { q.claimedQueues = INT_MAX; }, 0.25, 0.5},
    {"a null queue", [](ParamChanges& q) { q.queues.front() = nullptr; }, 1.0, 0.5},
    {"a negative point count", [](ParamChanges& q) { q.queues.front()->claimedPoints = -5; }, 1.0, 0.5},
    {"no points", [](ParamChanges& q) { q.queues.front()->claimedPoints = 0; }, 1.0, 0.5},
    {"more points claimed than held", [](ParamChanges& q) { q.queues.front()->claimedPoints = 9; }, 1.0, 0.5},
    {"failing reads", [](ParamChanges& q) { q.queues.front()->failReads = true; }, 1.0, 0.5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    Instance inst;
    inst.Start(44100, 64);
    ParamChanges queues;
    queues.Add(13, 0.0);
    queues.Add(13, 0.25, 10);
    queues.Add(0, 0.5);  // the good one
    c.breakIt(queues);
    Instance::Block<double> block(64);
    inst.Run(block, queues);
    EXPECT_LE(queues.dataCalls, 1L << 16) << "bounded work on the audio thread";
    EXPECT_EQ(inst.controller->getParamNormalized(13), c.dryWet);
    EXPECT_EQ(inst.controller->getParamNormalized(0), c.gainLow);
    inst.Stop();
  }
}

TEST(BlockBorneValues, BlocksWithoutSamplesAndBeforeSetUpCarryValuesToo)
{
  Instance inst;
  ASSERT_EQ(inst.component->initialize(&inst.app), kResultOk);
  ParamChanges queues;
  {
    Instance::Block<float> block(64);
    queues.Add(1, 0.25);
    inst.Run(block, queues);
    for (int c = 0; c < 8; ++c)
      for (float s : block.out[c]) ASSERT_EQ(s, 0.0f) << "silence before set-up";
  }
  EXPECT_EQ(inst.controller->getParamNormalized(1), 0.25);
  inst.Setup(44100, 64);
  Instance::Block<double> empty(0);  // hosts flush values this way
  queues.Add(13, 0.5);
  queues.Add(kHostBypass, 1.0);
  inst.Run(empty, queues);
  EXPECT_EQ(inst.controller->getParamNormalized(13), 0.5);
  EXPECT_EQ(inst.controller->getParamNormalized(kHostBypass), 1.0);
  inst.component->terminate();
}

// The audio thread applies block-borne values while the main thread reads
// values, texts and the state and runs the editor's timer, which follows the
// block-borne values (the plug-in's bypass greys out controls). Meant for the
// ThreadSanitizer tree.
TEST(AdapterConcurrency, BlockBorneValuesWhileTheMainThreadReadsAndTheEditorFollows)
{
  Instance inst;
  inst.Start(44100, 64);
  IPlugView* view = inst.controller->createView("editor");
  ASSERT_NE(view, nullptr);
  Linux::ITimerHandler* timer = nullptr;
  ASSERT_EQ(view->queryInterface(Linux::ITimerHandler::iid, reinterpret_cast<void**>(&timer)), kResultOk);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    Instance::Block<double> block(64);
    ParamChanges queues;
    unsigned n = 0;
    while (!stop.load())
    {
      FillNoise(block, n);
      const ParamID id = n % 17 == 15 ? kHostBypass : (n % 17 == 16 ? 14u : n % 15);
      queues.Add(id, (n % 7) / 6.0);
      block.data.inputParameterChanges = &queues;
      inst.processor->process(block.data);
      queues.Clear();
      ++n;
      ++blocks;
    }
  });
  String128 text;
  for (int i = 0; i < 300 || blocks.load() < 300; ++i)
  {
    for (ParamID id = 0; id < 15; ++id)
    {
      inst.controller->getParamNormalized(id);
      inst.controller->getParamStringByValue(id, 0.5, text);
    }
    inst.controller->getParamNormalized(kHostBypass);
    SavedState(inst);
    timer->onTimer();
    if (i % 50 == 0) inst.controller->setParamNormalized(static_cast<ParamID>(i % 15), 0.4);
  }
  stop = true;
  audio.join();
  timer->onTimer();
  timer->release();
  view->release();
  inst.Stop();
}
