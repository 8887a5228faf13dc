// A careless host: random sequences of lifecycle, bus, set-up, audio,
// parameter and state calls with random values, through the module's exports.
// Every buffer is exactly as large as the call that carries it declares, so
// under AddressSanitizer any read or write beyond it is reported.
//
//   TV_FUZZ_SEED=<n>     repeat a run (the seed is printed at the start)
//   TV_FUZZ_SECONDS=<s>  run for that long (default 3)
//
// A run is a series of sessions, each a fresh instance driven by its own
// generator derived from the seed and the session's number, so a seed gives
// the same calls again whatever the machine's speed; a longer run only adds
// sessions.

#include "Instance.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <sanitizer/common_interface_defs.h>
// Set only where the compiler announces AddressSanitizer or ThreadSanitizer with these macros.
// Elsewhere the name stays undefined, the #if in the test reads it as 0, and no death callback is
// registered.
#define TV_HAVE_SANITIZER_CALLBACK 1
#endif

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::Instance;

namespace
{
constexpr ParamID kBypassId = 0x62706173;
// Doubles as a program list ID in Queries, besides being one of the parameter IDs that Random::Id
// hands out.
constexpr ParamID kPresetId = 0x70727374;

// Where the run is, for a report when a sanitizer stops the process.
struct Trail
{
  // The seed of the whole run, not of the session: together with the session number it is what a
  // repeat needs.
  uint64_t seed = 0;
  long session = 0;
  long call = 0;
  // Points at string literals only, so it is still valid when the sanitizer's callback prints it
  // while the process is dying.
  const char* what = "";
} gTrail;

// Takes no arguments because the sanitizer's death callback has none to give, which is why the
// trail is a global. The test also calls it after an ordinary failed check.
void PrintTrail()
{
  std::fprintf(stderr, "random host calls: seed %llu, session %ld, call %ld (%s)\n",
               static_cast<unsigned long long>(gTrail.seed), gTrail.session, gTrail.call, gTrail.what);
}

// An unset or empty variable gives the fallback. The text is read as decimal, and one that doesn't
// start with a number gives 0, not the fallback.
uint64_t EnvNumber(const char* name, uint64_t fallback)
{
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The single source of chance for a session. Adding, removing or reordering a draw shifts every
// later one, so an old seed then gives different calls. The standard leaves the distributions'
// algorithms to the library, so a seed repeats a run only with the same standard library.
class Random
{
public:
  explicit Random(uint64_t seed) : mRng(seed) {}

  // Both ends are included, so Int(0, 3) has four outcomes.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }
  // The draw lies in [0, 1), so a p of 1.0 always succeeds and a p of 0 never does.
  bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(mRng) < p; }
  uint32_t Bits32() { return static_cast<uint32_t>(mRng()); }
  uint64_t Bits64() { return mRng(); }
  // The array's length is deduced, and every entry is equally likely. Listing a value twice
  // doubles its weight.
  template <class T, size_t N>
  T Pick(const T (&items)[N])
  {
    return items[static_cast<size_t>(Int(0, static_cast<int>(N) - 1))];
  }

  // Mostly ordinary values, often the edges, sometimes anything.
  double Value()
  {
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {0.0,    -0.0, 1.0,  0.5,          0.49999999, 1e-300,  -1e-300, 2.0,     -1.0,    1e308,
                          -1e308, inf,  -inf, std::nan(""), 4.9e-324,   0.39979, 0.5573,  1.0 / 3, 2.0 / 3, 1e9};
    // A quarter of the draws are listed edges, a quarter raw bit patterns, and the remaining half
    // the ordinary range.
    switch (Int(0, 3))
    {
      case 0: return Pick(odd);
      case 1:
      {
        // Any 64-bit pattern can come up, so this also gives NaNs with odd payloads, denormals and
        // huge magnitudes that no list would cover.
        uint64_t bits = Bits64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
      // Reaches 0.2 past both ends of the normalized range 0 to 1, so clamping is exercised too.
      default: return std::uniform_real_distribution<double>(-0.2, 1.2)(mRng);
    }
  }
  // Input samples: mostly noise; in a wild block now and then any value at all.
  double Sample(bool wild)
  {
    // The order matters for repeating a run: in a block that is not wild, the 1% chance is never
    // drawn.
    return wild && Chance(0.01) ? Value() : std::uniform_real_distribution<double>(-1.0, 1.0)(mRng);
  }
  double NonFinite()
  {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::nan(""), inf, -inf};
    return Pick(values);
  }

  ParamID Id()
  {
    // Half the draws (3 to 5) give a small ID from 0 to 16, which goes past the fifteen values, 0
    // to 14, that the saved state holds.
    switch (Int(0, 5))
    {
      case 0: return kBypassId;
      case 1: return kPresetId;
      case 2: return Bits32();
      default: return static_cast<ParamID>(Int(0, 16));
    }
  }

private:
  std::mt19937_64 mRng;
};

// One process call's worth of host memory, every piece sized as declared.
template <class Sample>
struct Buffers
{
  std::vector<std::vector<Sample>> channels;         // the samples of every channel that has some
  std::vector<std::unique_ptr<Sample*[]>> pointers;  // one array per bus, numChannels long
  std::vector<AudioBusBuffers> buses;

  // Fills one direction's buses and returns what goes into ProcessData. The memory belongs to this
  // object, which therefore has to outlive the process call. nBuses must not be negative.
  AudioBusBuffers* Make(Random& rnd, int nBuses, int frames, bool input, bool wild = false)
  {
    buses.resize(static_cast<size_t>(nBuses));
    for (AudioBusBuffers& bus : buses)
    {
      // Three in ten buses declare anything from -1 to 9 channels. A count of 0 or below gets no
      // pointer array at all.
      bus.numChannels = rnd.Chance(0.7) ? 2 : rnd.Int(-1, 9);
      bus.silenceFlags = rnd.Chance(0.9) ? 0 : rnd.Bits64();
      Sample** array = nullptr;
      // One bus in twenty declares channels but passes a null array.
      if (bus.numChannels > 0 && !rnd.Chance(0.05))
      {
        pointers.emplace_back(new Sample*[static_cast<size_t>(bus.numChannels)]);
        array = pointers.back().get();
        for (int c = 0; c < bus.numChannels; ++c)
        {
          // A null entry among good ones: the array exists, yet this channel has no samples and
          // adds nothing to `channels`.
          if (rnd.Chance(0.03))
          {
            array[c] = nullptr;
            continue;
          }
          // A negative or zero frame count gives an empty vector. When `channels` grows, the inner
          // vectors are moved and keep their heap blocks, so the pointers already stored in
          // `array` stay valid.
          channels.emplace_back(static_cast<size_t>(frames > 0 ? frames : 0));
          // Outputs start at -7, a value float and double both hold exactly, so Process can tell
          // whether a refused block was written to.
          for (Sample& s : channels.back()) s = input ? static_cast<Sample>(rnd.Sample(wild)) : Sample(-7);
          array[c] = channels.back().data();
        }
      }
      if constexpr (sizeof(Sample) == sizeof(double))
        bus.channelBuffers64 = array;
      else
        bus.channelBuffers32 = array;
    }
    // The bus count in ProcessData stays as declared even when this returns null, so the plug-in
    // may see a positive count with no buses behind it.
    return nBuses > 0 && !rnd.Chance(0.03) ? buses.data() : nullptr;
  }
};

// Drives one instance through random calls and keeps just enough of its own record (initialized,
// tame, maxBlock, saved) to know what may be expected of the next call. Most results go unchecked,
// and there the sanitizers are the judge. Only Process compares results and samples.
class Session
{
public:
  explicit Session(uint64_t seed) : rnd(seed) {}

  // Optional orderly start, then `calls` random calls, then usually an orderly end. The first
  // failed check ends the session at once, so gTrail still names the call that failed.
  void Run(int calls)
  {
    // Most sessions start the way hosts start, so that the calls reach deep states.
    if (rnd.Chance(0.7))
    {
      gTrail.what = "start";
      initialized = inst.component->initialize(&inst.app) == kResultOk;
      for (int32 b = 0; b < 4; ++b) inst.component->activateBus(kAudio, kOutput, b, rnd.Chance(0.9));
      inst.component->activateBus(kAudio, kInput, 0, true);
      const double rates[] = {44100, 48000, 96000, 22050};
      // Braces evaluate their entries from left to right, so the draws happen in a fixed order.
      ProcessSetup setup{kRealtime, rnd.Int(0, 1), rnd.Int(1, 2048), rnd.Pick(rates)};
      // Only a set-up the plug-in accepted counts as its promise. After a refusal the earlier
      // maximum stands.
      if (inst.processor->setupProcessing(setup) == kResultOk) maxBlock = setup.maxSamplesPerBlock;
      inst.component->setActive(true);
    }
    for (int i = 0; i < calls; ++i)
    {
      gTrail.call = i;
      OneCall();
      if (testing::Test::HasFailure()) return;
    }
    gTrail.what = "end of session";
    // One initialized session in ten skips this, so the instance is also destroyed without having
    // been terminated.
    if (initialized && rnd.Chance(0.9))
    {
      inst.component->setActive(false);
      inst.controller->setComponentHandler(nullptr);
      inst.component->terminate();
    }
  }

  long callsMade = 0;

private:
  void OneCall()
  {
    ++callsMade;
    inst.handler.log.clear();
    // The number of cases sets the weights: Process has five of twenty, so about a quarter of the
    // calls carry audio, and ParameterCall has two.
    switch (rnd.Int(0, 19))
    {
      case 0: Initialize(); break;
      case 1:
        gTrail.what = "terminate";
        // Cleared whatever terminate answers, and called even when nothing was initialized.
        inst.component->terminate(), initialized = false;
        break;
      case 2: SetBusArrangements(); break;
      case 3:
        gTrail.what = "activateBus";
        // Four in five calls name a real audio direction with a bus index from 0 to 4. The rest
        // also take media types, directions and indices outside their ranges.
        if (rnd.Chance(0.8))
          inst.component->activateBus(kAudio, rnd.Int(0, 1), rnd.Int(0, 4), rnd.Chance(0.8));
        else
          inst.component->activateBus(rnd.Int(-1, 2), rnd.Int(-1, 2), rnd.Int(-1, 5), rnd.Chance(0.8));
        break;
      case 4:
      {
        gTrail.what = "setActive";
        const bool active = rnd.Chance(0.7);
        inst.component->setActive(active);
        if (active) tame = true;  // activation starts every filter from silence
        break;
      }
      case 5: SetupProcessing(); break;
      case 6:
      case 7:
      case 8:
      case 9:
      case 10: Process(); break;
      case 11:
      case 12: ParameterCall(); break;
      case 13: TextCall(); break;
      case 14: SetState(); break;
      case 15: GetState(); break;
      case 16: Queries(); break;
      case 17:
        gTrail.what = "setComponentHandler";
        inst.handler.offersMenus = rnd.Chance(0.5);
        inst.controller->setComponentHandler(rnd.Chance(0.8) ? &inst.handler : nullptr);
        break;
      case 18:
        gTrail.what = "setProcessing";
        inst.processor->setProcessing(rnd.Chance(0.5));
        break;
      case 19:
        gTrail.what = "createView";
        // The returned view carries a reference that belongs to the caller, so it is released at
        // once. A null view is accepted for either name.
        if (IPlugView* view = inst.controller->createView(rnd.Chance(0.8) ? "editor" : "other")) view->release();
        break;
    }
  }

  void Initialize()
  {
    gTrail.what = "initialize";
    // A proper host application, no context at all, and an object that is an FUnknown but not a
    // host.
    FUnknown* contexts[] = {&inst.app, nullptr, &stream};
    // Set on success only. A refused second initialize leaves the flag true, because the first one
    // still holds.
    if (inst.component->initialize(rnd.Pick(contexts)) == kResultOk) initialized = true;
  }

  void SetBusArrangements()
  {
    gTrail.what = "setBusArrangements";
    const SpeakerArrangement choices[] = {SpeakerArr::kStereo,   SpeakerArr::kStereo, SpeakerArr::kMono, 0, 0x103, 0x3F,
                                          ~SpeakerArrangement(0)};
    // The counts vary freely, so they often differ from the number of buses the plug-in has.
    const int nIn = rnd.Int(0, 3), nOut = rnd.Int(0, 6);
    // Each array is exactly as long as its count, and null for a count of 0, so reading one entry
    // too many is reported.
    std::unique_ptr<SpeakerArrangement[]> in(nIn ? new SpeakerArrangement[static_cast<size_t>(nIn)] : nullptr);
    std::unique_ptr<SpeakerArrangement[]> out(nOut ? new SpeakerArrangement[static_cast<size_t>(nOut)] : nullptr);
    for (int i = 0; i < nIn; ++i) in[i] = rnd.Chance(0.1) ? rnd.Bits64() : rnd.Pick(choices);
    for (int i = 0; i < nOut; ++i) out[i] = rnd.Chance(0.1) ? rnd.Bits64() : rnd.Pick(choices);
    inst.processor->setBusArrangements(in.get(), nIn, out.get(), nOut);
  }

  void SetupProcessing()
  {
    gTrail.what = "setupProcessing";
    // Ordinary rates mixed with zero, negative, NaN, infinite and extreme ones. Which are accepted
    // is left open: only the answer decides whether maxBlock changes.
    const double rates[] = {44100,
                            48000,
                            96000,
                            192000,
                            8000,
                            1,
                            0,
                            22050,
                            36000,
                            1e9,
                            1e300,
                            -1,
                            std::nan(""),
                            std::numeric_limits<double>::infinity(),
                            1e-300,
                            44100.5};
    const int32 sizes[] = {0, 1, 8192, 64, 512, 1 << 20, std::numeric_limits<int32>::max(), -1, 100, 17};
    ProcessSetup setup{rnd.Int(-1, 2), rnd.Chance(0.9) ? rnd.Int(0, 1) : rnd.Int(-3, 5),
                       rnd.Chance(0.5) ? rnd.Pick(sizes) : rnd.Int(0, 4096), rnd.Pick(rates)};
    if (inst.processor->setupProcessing(setup) == kResultOk) maxBlock = setup.maxSamplesPerBlock;
  }

  // Picks a block length, with maxBlock as the largest the plug-in was promised. The length may be
  // zero, negative or above that promise.
  int Frames()
  {
    switch (rnd.Int(0, 9))
    {
      case 0: return 0;
      case 1: return 1;
      // Exactly the promised maximum. Without a usable one the length is 512, and the upper limit
      // keeps a set-up for 1 << 20 or more samples from making every such block allocate that
      // much.
      case 2: return maxBlock > 0 && maxBlock < 70000 ? maxBlock : 512;
      // With a maxBlock of 1024 this gives 1025 to 4024 frames.
      case 3: return rnd.Int(1, 3000) + (maxBlock > 0 && maxBlock < 4096 ? maxBlock : 0);  // more than promised
      // One in ten of these lands around 65536 frames, from 65530 to 66000. The others are
      // negative, from -1 to -5.
      case 4: return rnd.Chance(0.1) ? rnd.Int(65530, 66000) : -rnd.Int(1, 5);
      default: return rnd.Int(1, 600);
    }
  }

  void Process()
  {
    const int32 sizes[] = {kSample32, kSample64};
    // The rare second draw runs from -2 to 4, so it can still hit one of the two known sizes.
    const int32 declared = rnd.Chance(0.95) ? rnd.Pick(sizes) : rnd.Int(-2, 4);
    // The template argument fixes how wide the buffers really are. An unknown size gets float
    // buffers, which the plug-in must leave alone.
    if (declared == kSample64)
      Process<double>(declared);
    else
      Process<float>(declared);
  }

  template <class Sample>
  void Process(int32 declared)
  {
    gTrail.what = sizeof(Sample) == 8 ? "process (64-bit buffers)" : "process (32-bit buffers)";
    const int frames = Frames();
    Buffers<Sample> in, out;
    // Zeroed first, so the pointers that are set only by chance below are null otherwise.
    ProcessData data{};
    data.processMode = rnd.Int(0, 2);
    data.symbolicSampleSize = declared;
    data.numSamples = frames;
    data.numInputs = rnd.Chance(0.9) ? 1 : rnd.Int(0, 3);
    data.numOutputs = rnd.Chance(0.8) ? rnd.Int(1, 4) : rnd.Int(0, 6);
    // One block in thirty-three or so is wild and may hold any value among its samples.
    data.inputs = in.Make(rnd, data.numInputs, frames, true, rnd.Chance(0.03));
    // One bad sample in an otherwise ordinary block.
    if (!in.channels.empty() && frames > 0 && rnd.Chance(0.1))
      in.channels[static_cast<size_t>(rnd.Int(0, static_cast<int>(in.channels.size()) - 1))]
                 [static_cast<size_t>(rnd.Int(0, frames - 1))] = static_cast<Sample>(rnd.NonFinite());
    data.outputs = out.Make(rnd, data.numOutputs, frames, false);

    // Both lists live until this method returns, so the pointers put into `data` stay good
    // throughout the call.
    host::ParamChanges changes, outChanges;
    if (rnd.Chance(0.5))
    {
      const int nQueues = rnd.Int(0, 8);
      for (int q = 0; q < nQueues; ++q)
      {
        // Ids may repeat here; each gets a queue of its own, as a careless host sends them.
        changes.queues.push_back(std::make_unique<host::ParamQueue>(rnd.Id()));
        const int nPoints = rnd.Int(0, 4);
        // Only receives the index addPoint reports. Nothing reads it.
        int32 index = 0;
        for (int p = 0; p < nPoints; ++p)
          changes.queues.back()->addPoint(
            rnd.Chance(0.9) ? rnd.Int(0, frames > 0 ? frames - 1 : 0) : rnd.Int(-9, frames + 9), rnd.Value(), index);
      }
      // A null queue inside a list whose count still includes it.
      if (nQueues > 0 && rnd.Chance(0.1)) changes.queues[static_cast<size_t>(rnd.Int(0, nQueues - 1))] = nullptr;
      data.inputParameterChanges = &changes;
    }
    if (rnd.Chance(0.3)) data.outputParameterChanges = &outChanges;
    ProcessContext context;
    if (rnd.Chance(0.3))
    {
      // Every byte of the context is random, so its flags claim fields whose values are noise too.
      std::vector<uint8_t> bytes(sizeof context);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rnd.Bits32());
      std::memcpy(&context, bytes.data(), sizeof context);
      data.processContext = &context;
    }

    // Sorts the input before the call: `bad` concerns this block only, while `loud` lasts beyond
    // it through `tame`. All allocated channels count, even if Make returned null for the buses,
    // which can only make the check below more lenient.
    bool bad = false, loud = false;
    for (const auto& ch : in.channels)
      for (Sample x : ch)
      {
        bad = bad || !std::isfinite(x);
        loud = loud || (std::isfinite(x) && std::abs(x) > 1);
      }
    // A loud finite sample may leave the filters huge but finite for good;
    // a non-finite one spoils its own block only.
    if (loud) tame = false;

    const tresult result = inst.processor->process(data);
    const bool known = declared == kSample32 || declared == kSample64;
    // The answer depends on the declared size alone: missing buses, odd lengths or a plug-in that
    // was never initialized must not change it.
    EXPECT_EQ(result, known ? kResultOk : kInvalidArgument) << "declared sample size " << declared;
    if (known)
    {
      // A sample of 1.15 clears `tame` and stops the check until the next setActive(true). A NaN
      // skips this block only, so the next ordinary block is checked again.
      if (!tame || bad) return;
      for (const auto& ch : out.channels)
        for (Sample s : ch) ASSERT_TRUE(std::isfinite(s)) << "finite input, and only such before";
      return;
    }
    // An ASSERT leaves only this method. Run sees the failure through HasFailure and stops there.
    for (const auto& ch : out.channels)
      for (Sample s : ch) ASSERT_EQ(s, Sample(-7)) << "a refused block was written";
  }

  // Both values are drawn before the choice, even for the call that needs only the ID. The
  // returned numbers are not checked.
  void ParameterCall()
  {
    const ParamID id = rnd.Id();
    const double v = rnd.Value();
    switch (rnd.Int(0, 3))
    {
      case 0:
        gTrail.what = "setParamNormalized";
        inst.controller->setParamNormalized(id, v);
        break;
      case 1:
        gTrail.what = "getParamNormalized";
        inst.controller->getParamNormalized(id);
        break;
      case 2:
        gTrail.what = "normalizedParamToPlain";
        inst.controller->normalizedParamToPlain(id, v);
        break;
      case 3:
        gTrail.what = "plainParamToNormalized";
        inst.controller->plainParamToNormalized(id, v);
        break;
    }
  }

  void TextCall()
  {
    const ParamID id = rnd.Id();
    if (rnd.Chance(0.5))
    {
      gTrail.what = "getParamStringByValue";
      // The interface promises 128 characters. Taking them from the heap lets AddressSanitizer see
      // a write past the last one.
      std::unique_ptr<TChar[]> text(new TChar[128]);
      inst.controller->getParamStringByValue(id, rnd.Value(), text.get());
      return;
    }
    gTrail.what = "getParamValueByString";
    // Covers decimal commas, units, spaces, a lone sign, empty text, and numbers too large for the
    // parameter or written as words.
    const char* words[] = {"on",    "off",  "On", "250", "2603", "-6",  "22",  "1e308",   "99999999999999999999999",
                           ",5",    "-",    "",   " 3 ", "nan",  "inf", "0.5", "5000 Hz", "-60",
                           "20.05", "1,5e3"};
    // Random text has up to 140 units, more than the 128 of the interface's own strings. Half of
    // them come from the range '+' to '9', so numbers form often, and the rest can be anything,
    // including a zero that ends the text early.
    std::u16string text;
    if (rnd.Chance(0.7))
      for (const char* c = rnd.Pick(words); *c; ++c) text.push_back(static_cast<char16_t>(*c));
    else
      for (int n = rnd.Int(0, 140); n > 0; --n)
        text.push_back(static_cast<char16_t>(rnd.Chance(0.5) ? rnd.Int('+', '9') : rnd.Bits32() & 0xFFFF));
    // Exactly the text and its terminator.
    std::unique_ptr<TChar[]> buffer(new TChar[text.size() + 1]);
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<TChar>(text[i]);
    buffer[text.size()] = 0;
    ParamValue value = 0;
    inst.controller->getParamValueByString(id, buffer.get(), value);
  }

  void SetState()
  {
    // 124 bytes is the length of a complete state. Other lengths run from 0 to 300, so streams end
    // early or carry extra bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(rnd.Chance(0.5) ? 124 : rnd.Int(0, 300)));
    if (rnd.Chance(0.5) && saved.size() > 0) bytes = saved;
    for (uint8_t& b : bytes)
      if (rnd.Chance(bytes == saved ? 0.02 : 1.0)) b = static_cast<uint8_t>(rnd.Bits32());
    host::MemoryStream state(bytes);
    if (rnd.Chance(0.1)) state.failReads = true;
    // Offsets above 124 lie beyond a complete state, so some of these streams deliver all of it.
    if (rnd.Chance(0.1)) state.failReadsFrom = static_cast<size_t>(rnd.Int(0, 130));
    const bool controller = rnd.Chance(0.7);
    gTrail.what = controller ? "IEditController::setState" : "IComponent::setState";
    if (controller)
      inst.controller->setState(rnd.Chance(0.97) ? &state : nullptr);
    else
      inst.component->setState(&state);
    // Gets the same stream without a rewind, so it starts wherever setState left the position,
    // often at the end.
    if (controller) inst.controller->setComponentState(&state);
  }

  void GetState()
  {
    host::MemoryStream state;
    state.failWrites = rnd.Chance(0.1);
    const bool controller = rnd.Chance(0.7);
    gTrail.what = controller ? "IEditController::getState" : "IComponent::getState";
    // Only a save reported as successful is kept. Either side may supply it, and SetState later
    // feeds it to either.
    if (controller ? inst.controller->getState(&state) == kResultOk : inst.component->getState(&state) == kResultOk)
      saved = state.data;
  }

  void Queries()
  {
    gTrail.what = "queries";
    // Mostly indices just around the valid ones, including -1, and one in five is any 32-bit
    // number.
    const int32 index = rnd.Chance(0.8) ? rnd.Int(-1, 18) : static_cast<int32>(rnd.Bits32());
    switch (rnd.Int(0, 6))
    {
      case 0:
      {
        ParameterInfo info{};
        inst.controller->getParameterInfo(index, info);
        inst.controller->getParameterCount();
        break;
      }
      case 1:
      {
        BusInfo info{};
        inst.component->getBusInfo(rnd.Int(-1, 2), rnd.Int(-1, 2), index, info);
        inst.component->getBusCount(rnd.Int(-1, 2), rnd.Int(-1, 2));
        break;
      }
      case 2:
      {
        SpeakerArrangement arrangement = 0;
        inst.processor->getBusArrangement(rnd.Int(-1, 2), index, arrangement);
        inst.processor->canProcessSampleSize(rnd.Int(-2, 3));
        break;
      }
      case 3:
      {
        UnitInfo info{};
        inst.units->getUnitInfo(index, info);
        break;
      }
      case 4:
      {
        ProgramListInfo info{};
        inst.units->getProgramListInfo(index, info);
        break;
      }
      case 5:
      {
        std::unique_ptr<TChar[]> name(new TChar[128]);
        // The preset list's ID reaches the lookup by name most of the time, while program indices
        // from -2 to 3 run past both ends.
        inst.units->getProgramName(rnd.Chance(0.7) ? static_cast<ProgramListID>(kPresetId) : index, rnd.Int(-2, 3),
                                   name.get());
        break;
      }
      case 6: inst.processor->getLatencySamples(), inst.processor->getTailSamples(); break;
    }
  }

  Random rnd;
  host::MemoryStream stream;  // a context that is no host application; outlives the instance
  Instance inst;
  // Follows what initialize and terminate did, and decides whether the end of the session tears
  // down.
  bool initialized = false;
  bool tame = true;  // no input since the last activation that could leave the filters huge
  // The block size of the last accepted set-up, 0 before the first. It may be any value the
  // plug-in accepted, so Frames checks its range before use.
  int maxBlock = 0;
  // Bytes of the last successful save, empty until there is one. SetState uses them as a valid
  // starting point.
  std::vector<uint8_t> saved;
};
}  // namespace

// Runs sessions until the time is up or a check fails. The clock is read between sessions only, so
// a session that has begun is never cut short by it.
TEST(RandomHostCalls, NothingBreaksWhateverTheHostDoes)
{
  const uint64_t seed = EnvNumber("TV_FUZZ_SEED", std::random_device()());
  const double seconds = static_cast<double>(EnvNumber("TV_FUZZ_SECONDS", 3));
  std::printf("random host calls: TV_FUZZ_SEED=%llu, %g s\n", static_cast<unsigned long long>(seed), seconds);
  // Flushed now, because a sanitizer may end the process without emptying the buffer and the seed
  // would be lost.
  std::fflush(stdout);
  gTrail.seed = seed;
#if TV_HAVE_SANITIZER_CALLBACK
  __sanitizer_set_death_callback(PrintTrail);
#endif
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long calls = 0, sessions = 0;
  while (std::chrono::steady_clock::now() < end && !testing::Test::HasFatalFailure())
  {
    gTrail.session = sessions;
    SCOPED_TRACE(testing::Message() << "TV_FUZZ_SEED=" << seed << ", session " << sessions);
    // seed_seq works on 32-bit words, so the seed goes in as two halves beside the session number.
    // Neighbouring sessions thus get unrelated generators.
    std::seed_seq sessionSeed{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32),
                              static_cast<uint32_t>(sessions)};
    uint32_t words[2];
    sessionSeed.generate(words, words + 2);
    // Joins the two words into one seed: words of 1 and 2 give 0x0000000200000001.
    const uint64_t s = (static_cast<uint64_t>(words[1]) << 32) | words[0];
    Session session(s);
    // The session's length, 1 to 300 calls, comes from a generator of its own, so drawing it takes
    // nothing from the session's sequence.
    session.Run(Random(s ^ 0x5eed).Int(1, 300));
    calls += session.callsMade;
    ++sessions;
    if (testing::Test::HasFailure())
    {
      // gTrail has not moved since Run returned, so this names the failing call.
      PrintTrail();
      break;
    }
  }
  std::printf("random host calls: %ld calls in %ld sessions\n", calls, sessions);
}
