// Whole histories through the VST 3 process call against the instance written
// out step by step with filters of its own (ReferenceInstance), bit for bit: glides that
// stick short of their targets, re-sent values, slope switches during and
// after a glide, routing, mix, bypass, host bypass, empty, single-frame, odd
// and over-long blocks, a new set-up, both sample sizes, three rates.

#include "../common/ProcessBlock.h"
#include "../common/Signals.h"
#include "ReferenceRoutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
constexpr int kHostBypass = -1;  // a row's change of the host's own bypass
constexpr int kNewSetup = -2;    // a row's new set-up: value is the largest block

struct Change
{
  int idx;
  double plain;
};
struct Row
{
  std::vector<Change> changes;  // before the first of its blocks
  int frames;
  int blocks = 1;
  bool nonFinite = false;  // infinities and a NaN in the input (poisons the filters: last)
};

// At every rate here the default crossovers come to a stop short of their
// targets in blocks of 32 to 128 frames; the table runs long stretches there.
const std::vector<Row>& HistoryRows()
{
  static const std::vector<Row> rows = {
    {{}, 32, 400},               // fade-in from zero, then resting or stuck
    {{{kLowFreq, 250}}, 32, 3},  // re-sent values
    {{{kHighFreq, 2500}, {kHighFreq, 2500}}, 128, 4},
    {{{kLowFreq, 1200}}, 64, 2},  // a glide starts
    {{{kLowSlope, 1}}, 64, 3},    // and the slope switches during it
    {{}, 64, 150},
    {{{kHighSlope, 1}}, 512},  // switched after the glide
    {{{kLowSlope, 0}, {kLowFreq, 1200}}, 33, 2},
    {{{kLowOut, 1}, {kMidOut, 2}, {kHighOut, 3}}, 256},
    {{{kMidOn, 0}, {kGainLow, -12.5}}, 1, 5},
    {{}, 0, 2},
    {{{kDryWet, 37}, {kMidOut, 1}}, 333},
    {{{kBypass, 1}}, 128},
    {{{kDryWet, 0}}, 17},
    {{{kBypass, 0}, {kDryWet, 100}, {kMidOn, 1}, {kLowOut, 3}, {kHighOut, 3}}, 100},
    {{{kHostBypass, 1}}, 256, 2},
    {{{kHighFreq, 9000}, {kGainHigh, 20}}, 77},  // nothing glides under the host bypass
    {{{kHostBypass, 0}}, 700},                   // longer than the set-up allows: slices
    {{{kLowFreq, 50}, {kHighFreq, 200}}, 2000},  // crossed over
    {{{kGainMid, -60}, {kHighSlope, 0}}, 1, 7},
    {{{kHostBypass, 1}, {kNewSetup, 64}}, 200, 3},  // a set-up ends the host bypass
    {{{kLowFreq, 5000}, {kHighFreq, 18000}, {kLowOut, 0}, {kMidOut, 0}, {kHighOut, 0}}, 64, 30},
    {{{kLowSlope, 1}, {kHighSlope, 1}, {kDryWet, 50}}, 63, 20},
    {{{kNewSetup, 512}, {kLowFreq, 250}, {kHighFreq, 2500}}, 128, 150},
    {{{kBypass, 1}}, 16, 1, true},
    {{{kBypass, 0}, {kLowOut, 1}}, 16, 2, true},
  };
  return rows;
}

constexpr double kRates[] = {44100, 48000, 96000};

template <class Sample>
std::array<std::vector<Sample>, 2> Input(const Row& row, unsigned seed)
{
  const int frames = row.frames;
  tvtest::Noise<> noise(seed);
  std::array<std::vector<Sample>, 2> x;
  for (auto& ch : x)
  {
    ch.resize(static_cast<size_t>(frames));
    noise.Fill(ch);
  }
  if (frames > 2)
  {
    x[0][1] = Sample(-0.0);  // signed zeros and tiny values survive alike
    x[1][2] = std::numeric_limits<Sample>::min();
  }
  if (row.nonFinite && frames > 3)
  {
    x[0][0] = std::numeric_limits<Sample>::infinity();
    x[1][0] = -std::numeric_limits<Sample>::infinity();
    x[0][3] = std::numeric_limits<Sample>::quiet_NaN();
  }
  return x;
}

using tvtest::SameBitsOrBothNaN;

// Kernel forms to run the instance with: the processor's choice, and each
// form forced in turn (forms this processor or system lacks are skipped).
struct KernelForm
{
  const char* name;
  Dsp::SplitSimd simd;
};
const KernelForm kForms[] = {{"auto", Dsp::SplitSimd::kAuto},
                             {"sse2", Dsp::SplitSimd::kSse2},
                             {"avx", Dsp::SplitSimd::kAvx},
                             {"avx512", Dsp::SplitSimd::kAvx512}};
void PrintTo(const KernelForm& form, std::ostream* os) { *os << form.name; }

// One instance driven through its processor and controller interfaces.
struct Driven
{
  Driven()
  {
    plug->initialize(nullptr);
    plug->activateBus(kAudio, kInput, 0, true);
    for (int32 b = 0; b < kNumOutputPairs; ++b) plug->activateBus(kAudio, kOutput, b, true);
  }
  ~Driven() { plug->terminate(); }

  void Setup(double rate, int maxBlock, int32 sampleSize)
  {
    ProcessSetup setup{kRealtime, sampleSize, maxBlock, rate};
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
  }
  void Send(const Change& c)
  {
    if (c.idx == kHostBypass)
      plug->setParamNormalized(IPlugVST3::kBypassParam, c.plain);
    else
      plug->setParamNormalized(static_cast<ParamID>(c.idx),
                               plug->plainParamToNormalized(static_cast<ParamID>(c.idx), c.plain));
  }
  template <class Sample>
  void Process(int frames, Sample** in, Sample** out)
  {
    AudioBusBuffers inBus{}, outBus[kNumOutputPairs]{};
    ProcessData data{};
    host::WireProcessData(data, inBus, outBus, in, out, frames, kNumOutputPairs);
    ASSERT_EQ(plug->process(data), kResultOk);
  }

  std::unique_ptr<TalvorVeskar> plug = std::make_unique<TalvorVeskar>(IPlugInstanceInfo());
  TalvorVeskarProbe probe{*plug};
};

bool SameDesign(const Dsp::Cascade& a, const Dsp::Cascade& b)
{
  if (a.GetNumSections() != b.GetNumSections()) return false;
  for (int s = 0; s < a.GetNumSections(); ++s)
    if (std::memcmp(&a.Designed(s), &b.Designed(s), sizeof(Dsp::Coefficients)) != 0) return false;
  return true;
}

// The designs the instance's selected filters hold after a block are the ones
// the reference instance runs with: on the second path, which ramps from what a
// filter last ran with, this is what keeps it identical too.
void ExpectSelectedDesigns(TalvorVeskarProbe& p, const ReferenceInstance& ref)
{
  const bool steepLow = p.LowSlope() != 0, steepHigh = p.HighSlope() != 0;
  const Dsp::Cascade& lowBand = steepLow ? static_cast<Dsp::Cascade&>(p.LowBandLP8()) : p.LowBandLP4();
  const Dsp::Cascade& midLow = steepLow ? static_cast<Dsp::Cascade&>(p.MidBandHP8()) : p.MidBandHP4();
  const Dsp::Cascade& highBand = steepHigh ? static_cast<Dsp::Cascade&>(p.HighBandHP8()) : p.HighBandHP4();
  const Dsp::Cascade& midHigh = steepHigh ? static_cast<Dsp::Cascade&>(p.MidBandLP8()) : p.MidBandLP4();
  EXPECT_TRUE(SameDesign(lowBand, ref.Design(0, steepLow ? 8 : 4, false)));
  EXPECT_TRUE(SameDesign(midLow, ref.Design(0, steepLow ? 8 : 4, true)));
  EXPECT_TRUE(SameDesign(highBand, ref.Design(1, steepHigh ? 8 : 4, false)));
  EXPECT_TRUE(SameDesign(midHigh, ref.Design(1, steepHigh ? 8 : 4, true)));
}

// Walks the table: a new set-up, the changes and the blocks of each row in
// order; `block` gets the row and the block's input seed and returns false to stop.
template <class OnSetup, class OnChange, class OnBlock>
void Replay(OnSetup setup, OnChange change, OnBlock block)
{
  unsigned seed = 1;
  for (const Row& r : HistoryRows())
  {
    for (const Change& c : r.changes)
      if (c.idx == kNewSetup)
        setup(static_cast<int>(c.plain));
      else
        change(c);
    for (int b = 0; b < r.blocks; ++b)
      if (!block(r, seed++)) return;
  }
}

// Every output channel of one block, filled with a marker before the call.
template <class Sample>
struct Outputs
{
  explicit Outputs(int frames)
  {
    for (int c = 0; c < kNumOutputChannels; ++c)
    {
      ch[c].assign(static_cast<size_t>(frames), Sample(-7));
      ptr[c] = ch[c].data();
    }
  }
  std::array<std::vector<Sample>, kNumOutputChannels> ch;
  Sample* ptr[kNumOutputChannels];
};

template <class Sample>
testing::AssertionResult SameOutputs(const Outputs<Sample>& got, const Outputs<Sample>& expected)
{
  for (int c = 0; c < kNumOutputChannels; ++c)
    for (size_t s = 0; s < got.ch[c].size(); ++s)
      if (!SameBitsOrBothNaN(got.ch[c][s], expected.ch[c][s]))
        return testing::AssertionFailure() << "block of " << got.ch[c].size() << " frames, channel " << c << ", sample "
                                           << s << ": " << got.ch[c][s] << " vs " << expected.ch[c][s];
  return testing::AssertionSuccess();
}

// One block of the row's input through both; reports the first difference.
template <class Sample, class Got, class Expected>
bool SameBlock(Got& got, Expected& expected, const Row& r, unsigned seed)
{
  auto x = Input<Sample>(r, seed);
  Sample* in[2] = {x[0].data(), x[1].data()};
  Outputs<Sample> a(r.frames), b(r.frames);
  got.Process(r.frames, in, a.ptr);
  expected.Process(r.frames, in, b.ptr);
  const testing::AssertionResult same = SameOutputs(a, b);
  EXPECT_TRUE(same);
  return static_cast<bool>(same);
}

// Runs the history on the instance and on the reference instance; returns the
// reference's count of stuck glide steps.
template <class Sample>
int RunHistory(double rate, const KernelForm& form)
{
  Dsp::SetAutoSplitSimd(form.simd);
  Driven inst;
  const FilterPath path = inst.probe.LowBandLP4().UsesRampedPath() ? FilterPath::kRamped : FilterPath::kPlain;
  ReferenceInstance ref(*inst.plug, path);
  const int32 size = sizeof(Sample) == 8 ? kSample64 : kSample32;
  inst.Setup(rate, 512, size);
  ref.Setup(rate, 512);
  bool same = true;
  Replay(
    [&](int maxBlock) {
      inst.Setup(rate, maxBlock, size);
      ref.Setup(rate, maxBlock);
    },
    [&](const Change& c) {
      inst.Send(c);
      if (c.idx == kHostBypass)
        ref.SetHostBypass(c.plain != 0);
      else
        ref.Changed(c.idx);
    },
    [&](const Row& r, unsigned seed) {
      same = SameBlock<Sample>(inst, ref, r, seed);
      ExpectSelectedDesigns(inst.probe, ref);
      return same;
    });
  return same ? ref.StuckGlideSteps() : -1;
}

class History : public testing::TestWithParam<KernelForm>
{
};

TEST_P(History, WholeInstanceMatchesItsDescriptionBitForBit)
{
  if (GetParam().simd != Dsp::SplitSimd::kAuto && !Dsp::SplitSimdSupported(GetParam().simd))
    GTEST_SKIP() << "this processor or system has no " << GetParam().name << " form";
  struct Restore
  {
    ~Restore() { Dsp::SetAutoSplitSimd(Dsp::SplitSimd::kAuto); }
  } restore;
  for (double rate : kRates)
  {
    SCOPED_TRACE(std::to_string(static_cast<int>(rate)) + " Hz");
    {
      SCOPED_TRACE("64-bit buffers");
      const int stuck = RunHistory<double>(rate, GetParam());
      ASSERT_GE(stuck, 0);
      EXPECT_GT(stuck, 0) << "the history no longer holds a glide stuck short of its target";
    }
    {
      SCOPED_TRACE("32-bit buffers");
      ASSERT_GE(RunHistory<float>(rate, GetParam()), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelForms, History, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<KernelForm>& info) { return std::string(info.param.name); });

// The second path followed through the same histories at the level of the
// crossover's filters: the library's ramped processing against its literal
// arithmetic, with the glides, slope switches (a filter ramps on from what it
// last ran with) and redesigns of the reference instance.
TEST(History, SecondPathMatchesItsArithmeticThroughTheHistories)
{
  for (double rate : kRates)
  {
    SCOPED_TRACE(std::to_string(static_cast<int>(rate)) + " Hz");
    TalvorVeskar params{IPlugInstanceInfo()};
    params.initialize(nullptr);
    ReferenceInstance literal(params, FilterPath::kRamped), library(params, FilterPath::kLibraryRamped);
    literal.Setup(rate, 512);
    library.Setup(rate, 512);
    Replay(
      [&](int maxBlock) {
        literal.Setup(rate, maxBlock);
        library.Setup(rate, maxBlock);
      },
      [&](const Change& c) {
        if (c.idx == kHostBypass)
        {
          literal.SetHostBypass(c.plain != 0);
          library.SetHostBypass(c.plain != 0);
          return;
        }
        const ParamID id = static_cast<ParamID>(c.idx);
        params.setParamNormalized(id, params.plainParamToNormalized(id, c.plain));
        literal.Changed(c.idx);
        library.Changed(c.idx);
      },
      [&](const Row& r, unsigned seed) { return SameBlock<double>(library, literal, r, seed); });
    params.terminate();
  }
}
}  // namespace
