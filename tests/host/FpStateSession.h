#pragma once
// The host's floating-point state must not reach the module's results. Hosts
// call in with the x87 unit at 64-bit precision, with SSE rounding toward zero
// or flushing denormals; MinGW's exp and pow and libgcc's complex division run
// on the x87 unit, every SSE operation follows MXCSR, and the C library's text
// conversions follow the rounding mode. One session (set-up, filter designs,
// glides, parameter steps, conversions, a save and a restore) runs through the
// module's exports under each state in the table and must give the bits it
// gives under the default, and every call must hand the host's
// state back untouched. x86 only: elsewhere there is no such state to set.

#include "../common/HostObjects.h"
#include "../common/Signals.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fpstate
{
using namespace Steinberg;
using host::MemoryStream;

// x87 control word: exception masks in bits 0-5, precision in bits 8-9 (0 24-bit,
// 2 53-bit, 3 64-bit), rounding in bits 10-11 (0 nearest, 1 down, 2 up, 3 toward
// zero). MXCSR: flags in bits 0-5, DAZ bit 6, masks in bits 7-12, rounding in
// bits 13-14 (same order), FTZ bit 15.
struct HostState
{
  const char* name;
  uint16_t x87Control;
  uint32_t mxcsr;
};
// What MinGW's runtime and Linux start a program with: 64-bit x87 precision,
// rounding to nearest, no flushing, everything masked.
constexpr HostState kDefault = {"the default", 0x037F, 0x1F80};
constexpr HostState kHostStates[] = {
  {"x87 at 53-bit precision (programs built with MSVC)", 0x027F, 0x1F80},
  {"x87 at 24-bit precision", 0x007F, 0x1F80},
  {"x87 rounding toward zero", 0x0F7F, 0x1F80},
  {"x87 rounding up", 0x0B7F, 0x1F80},
  {"SSE rounding toward zero", 0x037F, 0x7F80},
  {"SSE rounding down", 0x037F, 0x3F80},
  {"SSE rounding up", 0x037F, 0x5F80},
  {"SSE flushing denormals (FTZ and DAZ)", 0x037F, 0x9FC0},
  {"x87 at 53-bit precision, SSE toward zero, SSE flags raised", 0x027F, 0x7FBF},
};

struct FpWords
{
  uint16_t x87Control, x87Flags;
  uint32_t mxcsr;
  bool operator==(const FpWords& o) const
  {
    return x87Control == o.x87Control && x87Flags == o.x87Flags && mxcsr == o.mxcsr;
  }
};

inline FpWords ReadFpWords()
{
  FpWords w;
  uint16_t status;
  __asm__ __volatile__("fnstcw %0" : "=m"(w.x87Control));
  __asm__ __volatile__("fnstsw %0" : "=m"(status));
  w.x87Flags = status & 0x3F;
  w.mxcsr = _mm_getcsr();
  return w;
}

inline void WriteFpWords(uint16_t x87Control, uint32_t mxcsr)
{
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(x87Control));
  _mm_setcsr(mxcsr);
}

// The host's state for one scope; the test program's own comes back after it.
class ScopedHostState
{
public:
  explicit ScopedHostState(const HostState& s) : mSaved(ReadFpWords()) { WriteFpWords(s.x87Control, s.mxcsr); }
  ~ScopedHostState() { WriteFpWords(mSaved.x87Control, mSaved.mxcsr); }

private:
  FpWords mSaved;
};

// Everything a session got back, call by call, and every call that left the
// host's state changed.
struct Transcript
{
  struct Record
  {
    std::string what;
    std::vector<uint64_t> bits;  // of each value, copied without arithmetic
    std::string text;
  };
  std::vector<Record> records;
  std::vector<std::string> leaks;

  template <class F>
  auto Call(const std::string& what, F&& f) -> decltype(f())
  {
    const FpWords before = ReadFpWords();
    auto result = f();
    const FpWords after = ReadFpWords();
    if (!(before == after))
    {
      char note[160];
      std::snprintf(note, sizeof(note), "%s: x87 %04x/%02x -> %04x/%02x, MXCSR %04x -> %04x", what.c_str(),
                    before.x87Control, before.x87Flags, after.x87Control, after.x87Flags, before.mxcsr, after.mxcsr);
      leaks.push_back(note);
    }
    return result;
  }
  template <class Value>
  void Add(const std::string& what, const std::vector<Value>& values, std::string text = "")
  {
    Record r{what, std::vector<uint64_t>(values.size()), std::move(text)};
    for (size_t i = 0; i < values.size(); ++i) std::memcpy(&r.bits[i], &values[i], sizeof(Value));
    records.push_back(std::move(r));
  }
  void Add(const std::string& what, std::initializer_list<double> values, std::string text = "")
  {
    Add(what, std::vector<double>(values), std::move(text));
  }
};

// All numbers the session feeds in, made before any host state is set (the
// test's own arithmetic follows MXCSR too).
template <class Sample>
struct Script
{
  static constexpr int kFrames = 256, kBlocks = 24;
  std::vector<std::vector<Sample>> input[kBlocks];  // [block][channel][frame]
  std::vector<uint8_t> restoreBytes;

  Script()
  {
    tvtest::Noise<float> noise(11, 0.5f);
    for (auto& block : input)
    {
      block.assign(2, std::vector<Sample>(kFrames));
      for (auto& channel : block) noise.Fill(channel);
      // Denormal input, and input the dry share scales into the denormals.
      block[0][3] = std::numeric_limits<Sample>::denorm_min() * 77;
      block[1][4] = -std::numeric_limits<Sample>::min() * Sample(1.5);
    }
    // Gain Low -12.5 dB, Gain Mid 6 dB, Gain High 20 dB, all bands on, routed
    // to outputs 2, 3, 1, both slopes 48 dB/oct, crossovers 1000 and 5000 Hz,
    // 50 % dry, not bypassed; host bypass off.
    const double values[15] = {-12.5, 6, 20, 1, 1, 1, 2, 3, 1, 1, 1, 1000, 5000, 50, 0};
    for (double v : values)
    {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      for (int i = 0; i < 8; ++i) restoreBytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    for (int i = 0; i < 4; ++i) restoreBytes.push_back(0);
  }
};

struct Edit
{
  Vst::ParamID id;
  double normalized;
};
// Before the first block: routing, a low-band gain, the dry share, a crossover glide, a slope.
const Edit kFirstEdits[] = {{6, 1.0 / 3}, {7, 2.0 / 3}, {8, 1.0}, {0, 0.8}, {13, 0.6}, {11, 0.3}, {9, 1.0}};
// Mid-stream, before block 6: a gain step, the other glide, the other slope.
const Edit kLaterEdits[] = {{2, 0.25}, {12, 0.7}, {10, 1.0}, {1, 0.123456789}};
const double kProbeValues[] = {0.0, 0.123456789, 0.5, 0.777, 1.0};
const char* const kTyped[] = {"2603", "-6.5", "12.34", "0.1", "250 Hz"};
constexpr Vst::ParamID kBypassId = 0x62706173, kPresetId = 0x70727374;

inline std::string Narrow(const TChar* text)
{
  std::string s;
  for (; *text; ++text) s += static_cast<char>(*text);
  return s;
}

template <class Instance, class Sample>
void RunBlock(Instance& inst, Transcript& t, const std::vector<std::vector<Sample>>& input, int index)
{
  typename Instance::template Block<Sample> block(static_cast<int>(input[0].size()));
  block.in = input;
  for (int c = 0; c < 2; ++c) block.inPtr[c] = block.in[c].data();
  const std::string what = "block " + std::to_string(index);
  t.Add(what + " result", {double(t.Call(what, [&] { return inst.processor->process(block.data); }))});
  for (int c = 0; c < 8; ++c) t.Add(what + ", channel " + std::to_string(c), block.out[c]);
}

template <class Instance>
void SetParams(Instance& inst, Transcript& t, const Edit* edits, size_t n)
{
  for (size_t i = 0; i < n; ++i)
  {
    const std::string what = "setParamNormalized " + std::to_string(edits[i].id);
    t.Add(
      what,
      {double(t.Call(what, [&] { return inst.controller->setParamNormalized(edits[i].id, edits[i].normalized); }))});
  }
}

template <class Instance>
void Conversions(Instance& inst, Transcript& t)
{
  std::vector<Vst::ParamID> ids;
  for (Vst::ParamID id = 0; id < 15; ++id) ids.push_back(id);
  ids.push_back(kBypassId);
  ids.push_back(kPresetId);
  for (Vst::ParamID id : ids)
  {
    const std::string what = "id " + std::to_string(id);
    t.Add(what + " getParamNormalized",
          {t.Call(what + " getParamNormalized", [&] { return inst.controller->getParamNormalized(id); })});
    for (double v : kProbeValues)
    {
      const double plain =
        t.Call(what + " normalizedParamToPlain", [&] { return inst.controller->normalizedParamToPlain(id, v); });
      const double back =
        t.Call(what + " plainParamToNormalized", [&] { return inst.controller->plainParamToNormalized(id, plain); });
      Vst::String128 text = {};
      const tresult r =
        t.Call(what + " getParamStringByValue", [&] { return inst.controller->getParamStringByValue(id, v, text); });
      t.Add(what + " conversions", {plain, back, double(r)}, Narrow(text));
    }
    for (const char* typed : kTyped)
    {
      Vst::String128 text = {};
      for (int i = 0; typed[i]; ++i) text[i] = static_cast<TChar>(typed[i]);
      double value = -1;
      const tresult r = t.Call(what + " getParamValueByString",
                               [&] { return inst.controller->getParamValueByString(id, text, value); });
      t.Add(what + " typed", {value, double(r)});
    }
  }
}

template <class Instance, class Sample>
Transcript Session(const HostState& state, const Script<Sample>& script)
{
  Transcript t;
  ScopedHostState host(state);
  Instance inst;  // the factory builds the instance under the host's state too
  if (!inst.component || !inst.processor || !inst.controller) return t;
  auto call = [&](const std::string& what, auto f) { t.Add(what, {double(t.Call(what, f))}); };

  call("initialize", [&] { return inst.component->initialize(&inst.app); });
  call("setComponentHandler", [&] { return inst.controller->setComponentHandler(&inst.handler); });
  for (int32 b = 0; b < 4; ++b)
    call("activateBus", [&] { return inst.component->activateBus(Vst::kAudio, Vst::kOutput, b, true); });
  call("activateBus", [&] { return inst.component->activateBus(Vst::kAudio, Vst::kInput, 0, true); });
  Vst::ProcessSetup setup{Vst::kRealtime, sizeof(Sample) == 8 ? Vst::kSample64 : Vst::kSample32,
                          Script<Sample>::kFrames, 44100};
  call("setupProcessing", [&] { return inst.processor->setupProcessing(setup); });
  call("setActive", [&] { return inst.component->setActive(true); });

  SetParams(inst, t, kFirstEdits, std::size(kFirstEdits));
  int b = 0;
  for (; b < 6; ++b) RunBlock(inst, t, script.input[b], b);
  SetParams(inst, t, kLaterEdits, std::size(kLaterEdits));
  for (; b < 12; ++b) RunBlock(inst, t, script.input[b], b);

  Conversions(inst, t);
  // Both interfaces' state calls, whatever each of them carries.
  MemoryStream saved, componentSaved;
  call("getState", [&] { return inst.controller->getState(&saved); });
  t.Add("saved bytes", {}, std::string(saved.data.begin(), saved.data.end()));
  call("component getState", [&] { return inst.component->getState(&componentSaved); });
  t.Add("component's saved bytes", {}, std::string(componentSaved.data.begin(), componentSaved.data.end()));
  MemoryStream restore(script.restoreBytes), componentRestore(script.restoreBytes), handed(script.restoreBytes);
  call("setState", [&] { return inst.controller->setState(&restore); });
  call("component setState", [&] { return inst.component->setState(&componentRestore); });
  call("setComponentState", [&] { return inst.controller->setComponentState(&handed); });
  for (; b < Script<Sample>::kBlocks; ++b) RunBlock(inst, t, script.input[b], b);
  Conversions(inst, t);

  call("setActive", [&] { return inst.component->setActive(false); });
  call("setComponentHandler", [&] { return inst.controller->setComponentHandler(nullptr); });
  call("terminate", [&] { return inst.component->terminate(); });
  return t;
}

template <class Instance, class Sample>
void ExpectSameBitsUnderEveryHostState()
{
  const Script<Sample> script;
  const Transcript expected = Session<Instance>(kDefault, script);
  ASSERT_FALSE(expected.records.empty());
  EXPECT_TRUE(expected.leaks.empty()) << expected.leaks.front();
  for (const HostState& state : kHostStates)
  {
    SCOPED_TRACE(state.name);
    const Transcript got = Session<Instance>(state, script);
    for (const std::string& leak : got.leaks) ADD_FAILURE() << "the host's state changed: " << leak;
    ASSERT_EQ(got.records.size(), expected.records.size());
    int differing = 0;
    for (size_t i = 0; i < got.records.size(); ++i)
    {
      const Transcript::Record& g = got.records[i];
      const Transcript::Record& e = expected.records[i];
      ASSERT_EQ(g.what, e.what);
      if (g.bits == e.bits && g.text == e.text) continue;
      if (++differing > 5) continue;  // the first few tell where it starts
      size_t at = 0;
      while (at < g.bits.size() && at < e.bits.size() && g.bits[at] == e.bits[at]) ++at;
      ADD_FAILURE() << g.what << " differs at value " << at << " of " << e.bits.size() << " (text \"" << g.text
                    << "\" vs \"" << e.text << "\")";
    }
    EXPECT_EQ(differing, 0) << "records differing";
  }
}
}  // namespace fpstate
