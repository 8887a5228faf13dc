// The built bundle in a real host: JUCE's VST 3 hosting scans it, creates
// instances, sets bus layouts and parameters, runs 32- and 64-bit audio,
// saves and restores state and opens the editor. Exit code 0 only when every
// check passes; each failure prints one line saying what was called and seen.
//
// Usage: tv_juce_host_check <path to TalvorVeskar.vst3>

#include "common/Butterworth.h"
#include "common/Signals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

// x11_helpers.cpp
bool InternWindowManagerAtoms();
// CheckEditor passes the native handle of JUCE's editor window with the size 560 by 285 and
// expects exactly one window back. It keeps the returned ids to ask WindowExists about them once
// the editor is gone.
std::vector<unsigned long> ForeignWindowsInside(unsigned long top, int width, int height);
bool WindowExists(unsigned long window);

namespace
{
using cplx = std::complex<double>;
using Instance = juce::AudioPluginInstance;
using Param = juce::AudioProcessorParameter;

// The running total for the whole program. Fail raises it, CheckEditor compares it with an earlier
// reading to decide on its closing note, and main turns it into the exit code.
int gFailures = 0;

void Section(const juce::String& title) { std::cout << "\n== " << title << std::endl; }
void Note(const juce::String& text) { std::cout << "   " << text << std::endl; }
void Fail(const juce::String& what)
{
  ++gFailures;
  std::cout << "   FAIL: " << what << std::endl;
}
// Hands back the condition so that a caller can stop where later steps depend on it. The message
// is built before the call even when the check passes, so what goes into it must be valid in both
// cases; Decode tests xml inside its message for that reason.
bool Check(bool ok, const juce::String& what)
{
  if (!ok) Fail(what);
  return ok;
}
juce::String Quote(const juce::String& s) { return "\"" + s + "\""; }
juce::String Sci(double v) { return juce::String::formatted("%.2e", v); }

// JUCE's own assertions (logged in this build through JUCE_LOG_ASSERTIONS) are
// faults the host saw; they count as failures.
class AssertionCounter : public juce::Logger
{
public:
  // JUCE calls this for whatever goes to its current logger, so ordinary log lines are printed and
  // just those containing "Assertion failure" count. Fail writes to std::cout and not to the
  // logger, so it can't call back into this method.
  void logMessage(const juce::String& message) override
  {
    std::cout << "   JUCE: " << message << std::endl;
    if (message.contains("Assertion failure")) Fail("JUCE reported: " + message);
  }
};

// Parameter conventions of the plug-in, from the mathematics of its ranges.
double DbToAmp(double dB) { return std::pow(10.0, dB / 20.0); }
// Inverse of the curve in ShapedPlain, without the rounding. For 250 in the range 50 to 5000 the
// fraction is 200 / 4950 = 0.0404, and its 3.5th root is about 0.400. The value must not lie below
// lo, since a negative fraction has no real root here.
double ShapedNormalised(double plain, double lo, double hi, double shape)
{
  return std::pow((plain - lo) / (hi - lo), 1.0 / shape);
}
int ShapedPlain(double normalised, double lo, double hi, double shape)
{
  return static_cast<int>(std::floor(lo + (hi - lo) * std::pow(normalised, shape) + 0.5));
}
// The display truncates where setting rounds.
int ShapedPlainTruncated(double normalised, double lo, double hi, double shape)
{
  // The cast drops the fraction, so the same 487.52 gives 487 here and 488 in ShapedPlain. The two
  // can also agree: 0.5 in the range 200 to 18000 is 1773.31, which is 1773 either way.
  return static_cast<int>(lo + (hi - lo) * std::pow(normalised, shape));
}
constexpr double kFreqShape = 3.5;

// The plug-in's own saved state as JUCE wraps it: the edit controller's chunk
// of fifteen little-endian doubles in parameter order and a 32-bit host-bypass flag.
struct SavedState
{
  // Stays false until Decode has read the whole chunk. CheckSaved and CheckValuesRead return at
  // once on a false value, so an unreadable state is reported by the step that failed and not
  // again for its values.
  bool ok = false;
  double values[15] = {};
  // Starts at -1, which matches neither 0 nor 1, the two flag values the checks expect.
  int32_t hostBypass = -1;
};

// Unwraps the layers in turn: JUCE's binary block to XML, the IEditController element, its base 64
// text, then the raw bytes. A layer that can't be read counts one failure and returns a state
// whose ok is still false.
SavedState Decode(const juce::MemoryBlock& juceState)
{
  SavedState state;
  auto xml = juce::AudioProcessor::getXmlFromBinary(juceState.getData(), static_cast<int>(juceState.getSize()));
  auto* chunk = xml ? xml->getChildByName("IEditController") : nullptr;
  if (!Check(chunk != nullptr, "JUCE's saved state holds no edit-controller chunk: " +
                                 (xml ? xml->toString().substring(0, 200) : juce::String("not JUCE's XML"))))
    return state;
  juce::MemoryBlock bytes;
  if (!Check(bytes.fromBase64Encoding(chunk->getAllSubText().trim()), "edit-controller chunk is not base 64"))
    return state;
  // 15 doubles of 8 bytes and a 4-byte flag make 124. The reads below index the raw bytes without
  // further checks, so this test has to come first.
  if (!Check(bytes.getSize() == 124, "the plug-in saved " + juce::String(bytes.getSize()) + " bytes, expected 124"))
    return state;
  const auto* raw = static_cast<const uint8_t*>(bytes.getData());
  for (int i = 0; i < 15; ++i)
  {
    uint64_t bits = 0;
    // Going from the highest byte down puts byte 7 in the top bits, which reads little-endian data
    // correctly whatever the byte order of the machine. Six zero bytes followed by F0 3F become
    // 3FF0000000000000, which is 1.0.
    for (int b = 7; b >= 0; --b) bits = (bits << 8) | raw[8 * i + b];
    std::memcpy(&state.values[i], &bits, sizeof(double));
  }
  uint32_t flag = 0;
  // The flag follows the fifteen doubles, so it starts at byte 15 * 8 = 120.
  for (int b = 3; b >= 0; --b) flag = (flag << 8) | raw[120 + b];
  state.hostBypass = static_cast<int32_t>(flag);
  state.ok = true;
  return state;
}

// The position in this table is the index used for saved values, for kDefaultsPlain, for
// NormalisedOf and for the edits in CheckParameters. A new parameter has to take the same place in
// each of them.
const char* const kParamNames[15] = {"Gain Low",  "Gain Mid", "Gain High", "Low On",   "Mid On",
                                     "High On",   "Low Out",  "Mid Out",   "High Out", "LowSlope",
                                     "HighSlope", "Low Freq", "High Freq", "Dry/Wet",  "Bypass"};

// Saved values against the expected plain values, in index order; the margin
// covers the float normalised values that JUCE passes for continuous gains.
void CheckSaved(const SavedState& state, const std::array<double, 15>& expected, int32_t hostBypass,
                const juce::String& label)
{
  // An undecoded state has already been counted as a failure by Decode; comparing its zeros would
  // add misleading lines.
  if (!state.ok) return;
  for (int i = 0; i < 15; ++i)
    Check(std::abs(state.values[i] - expected[static_cast<size_t>(i)]) <= 1e-4,
          label + ": saved " + Quote(kParamNames[i]) + " is " + juce::String(state.values[i], 6) + ", expected " +
            juce::String(expected[static_cast<size_t>(i)], 6));
  Check(state.hostBypass == hostBypass, label + ": saved host-bypass flag " + juce::String(state.hostBypass) +
                                          ", expected " + juce::String(hostBypass));
}

// Plain values in the order of kParamNames: gains in dB, switches as 0 or 1, output numbers,
// slopes, frequencies in Hz, the mix in percent and the bypass. NormalisedOf turns them into what
// JUCE's parameter objects show.
const std::array<double, 15> kDefaultsPlain = {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 250, 2500, 100, 0};

//==============================================================================
// Finding parameters: by the plug-in's names; the host-side bypass is the one
// JUCE reports as the bypass parameter.
Param* Find(Instance& inst, const juce::String& name)
{
  // Two parameters carry the name "Bypass", so a search by name alone could return the host-side
  // one. Comparing pointers leaves that one out; it is reached through getBypassParameter instead.
  Param* bypass = inst.getBypassParameter();
  for (Param* p : inst.getParameters())
    if (p != bypass && p->getName(64) == name) return p;
  // The failure is counted here, so callers just have to skip a null result. SetFromHost accepts
  // null for this purpose.
  Fail("no parameter named " + Quote(name));
  return nullptr;
}

// A host edit: gesture, value, end of gesture. JUCE passes it on with the next
// block (or before saving state); no message loop is needed for that.
void SetFromHost(Param* p, float normalised)
{
  // Null arrives when Find did not know the name, which it has already reported, or when the
  // instance has no bypass parameter.
  if (!p) return;
  p->beginChangeGesture();
  p->setValueNotifyingHost(normalised);
  p->endChangeGesture();
}

// One host edit as data. The value is normalised from 0 to 1, so an output number n is written as
// n / 3: 1.0f / 3 selects output 1 and 1.0f selects output 3.
struct Setting
{
  const char* name;  // nullptr: the host-side bypass
  float normalised;
};

// Changes the listed parameters and leaves the others as they are. Call RestoreDefaults first when
// the outcome must not depend on earlier edits; CheckState relies on the opposite when it adds the
// host bypass to settings already made.
void Apply(Instance& inst, const std::vector<Setting>& settings)
{
  for (const Setting& s : settings) SetFromHost(s.name ? Find(inst, s.name) : inst.getBypassParameter(), s.normalised);
}

// Goes through JUCE's full list, so it also resets "Preset" and the host-side bypass. An empty
// settings list after this call therefore means that the host bypass is off again.
void RestoreDefaults(Instance& inst)
{
  for (Param* p : inst.getParameters()) SetFromHost(p, p->getDefaultValue());
}

//==============================================================================
// Audio through processBlock in blocks of the prepared size.
template <class Sample>
class Player
{
public:
  // The instance is held by reference and must outlive the player. blockSize must be the size
  // given to prepareToPlay, since Run sends blocks up to that length.
  Player(Instance& inst, int blockSize) : mInst(inst), mBlock(blockSize) {}

  // Runs `frames` frames with `input` (two channels, may be shorter or empty:
  // zeros beyond) and returns every channel of the buffer.
  std::vector<std::vector<double>> Run(const std::vector<std::vector<double>>& input, int frames)
  {
    // processBlock reads its input from and writes its output to the same buffer, so the buffer
    // needs the larger of the two counts. Two inputs and four stereo outputs give 8 channels, the
    // main output alone gives 2.
    const int channels = juce::jmax(mInst.getTotalNumInputChannels(), mInst.getTotalNumOutputChannels());
    std::vector<std::vector<double>> out(static_cast<size_t>(channels),
                                         std::vector<double>(static_cast<size_t>(frames)));
    juce::AudioBuffer<Sample> buffer(channels, mBlock);
    juce::MidiBuffer midi;
    for (int offset = 0; offset < frames; offset += mBlock)
    {
      const int n = juce::jmin(mBlock, frames - offset);
      // The last block may be shorter: 44100 frames in blocks of 512 leave 68. The final argument
      // keeps the memory already allocated when the size shrinks.
      buffer.setSize(channels, n, false, false, true);
      // The buffer still holds the output of the block before. Without clearing, that output would
      // be fed back as input wherever the caller's input is missing or has ended.
      buffer.clear();
      for (int c = 0; c < 2 && c < static_cast<int>(input.size()); ++c)
        for (int s = 0; s < n; ++s)
          if (offset + s < static_cast<int>(input[static_cast<size_t>(c)].size()))
            buffer.setSample(c, s, static_cast<Sample>(input[static_cast<size_t>(c)][static_cast<size_t>(offset + s)]));
      midi.clear();
      // The sample type selects the float or double overload, so the instance must have been set
      // to the matching precision before it was prepared.
      mInst.processBlock(buffer, midi);
      for (int c = 0; c < channels; ++c)
        for (int s = 0; s < n; ++s)
          out[static_cast<size_t>(c)][static_cast<size_t>(offset + s)] = static_cast<double>(buffer.getSample(c, s));
    }
    return out;
  }

  void Silence(int frames) { Run({}, frames); }

private:
  Instance& mInst;
  int mBlock;
};

// The Fourier sum at one frequency, with w in radians per frame. The impulse is sent in frame 0,
// so no delay has to be taken out before the result is compared, phase included, with the model.
cplx Spectrum(const std::vector<double>& h, double w)
{
  cplx sum = 0;
  for (size_t s = 0; s < h.size(); ++s) sum += h[s] * std::polar(1.0, -w * static_cast<double>(s));
  return sum;
}

//==============================================================================
// The crossover the plug-in should be: bands from the analytic Butterworth
// responses, each band's gain, route and switch, then mix and bypasses.
struct Crossover
{
  // The starting values describe the plug-in at its defaults, so a scenario's expect function
  // states just what its settings change. Slope 0 corresponds to order 4 and slope 1 to order 8,
  // at 6 dB per octave for each order.
  double lowHz = 250, highHz = 2500;
  int lowOrder = 4, highOrder = 4;
  double gain[3] = {1, 1, 1};
  bool on[3] = {true, true, true};
  int route[3] = {0, 0, 0};
  double mix = 1;
  bool bypass = false;      // the plug-in's own "Bypass"
  bool hostBypass = false;  // the host-side one

  // Returns the expected spectrum of the four stereo output pairs at w radians per frame, for an
  // impulse on both input channels. Left and right share one value because the model treats them
  // alike.
  std::array<cplx, 4> Response(double w, double rate) const
  {
    using butterworth::Response;
    std::array<cplx, 4> pairs{};
    const cplx dry = 1.0;  // an impulse's spectrum
    // The host bypass comes before everything else: the input goes to the main pair unchanged and
    // the other three pairs stay at zero, whatever the gains, routes, mix or the plug-in's own
    // bypass say.
    if (hostBypass)
    {
      pairs[0] = dry;
      return pairs;
    }
    // Crossover frequencies are passed as a fraction of the sample rate; 250 Hz at 48000 Hz is
    // about 0.0052.
    const double lo = lowHz / rate, hi = highHz / rate;
    // The middle band is limited at both crossovers, so its response is the product of two filter
    // responses, one for each edge.
    const cplx bands[3] = {Response(lowOrder, lo, w, false),
                           Response(lowOrder, lo, w, true) * Response(highOrder, hi, w, false),
                           Response(highOrder, hi, w, true)};
    // The plug-in's own bypass puts the dry signal on all four pairs and ignores routes, unlike
    // the host bypass, which feeds the main pair alone. Without bypass, bands sent to the same
    // pair add up, and a pair without a band stays at zero.
    if (bypass)
      pairs.fill(dry);
    else
      for (int b = 0; b < 3; ++b)
        if (on[b]) pairs[static_cast<size_t>(route[b])] += gain[b] * bands[b];
    // The wet part is scaled on every pair, but the dry part is added to the main pair alone. With
    // a mix of 0.5 and the low band on pair 1, pair 0 holds half of the middle and high bands plus
    // 0.5 dry, and pair 1 holds half of the low band.
    for (cplx& p : pairs) p *= mix;
    pairs[0] += (1.0 - mix) * dry;
    return pairs;
  }
};

// settings and expect state the same change twice, once as normalised host edits and once as
// changes to a default Crossover. They must be edited together, or the check compares two
// different set-ups.
struct Scenario
{
  const char* what;
  std::vector<Setting> settings;
  std::function<void(Crossover&)> expect;
};

// The default crossovers at 250 and 2500 Hz are among the probes, with further points in the
// middle of the bands and towards both ends of the spectrum.
const double kProbeHz[] = {40, 150, 250, 600, 1200, 2500, 5000, 12000, 20000};

template <class Sample>
constexpr double Tolerance()
{
  // Rounding in 32-bit samples is far coarser than in 64-bit ones, so float gets a wider margin.
  // The limit is an absolute difference of complex values, so it applies equally to loud and to
  // nearly silent outputs.
  return sizeof(Sample) == sizeof(double) ? 1e-9 : 3e-6;
}

// Lets every glide come to rest, sends an impulse and compares each connected
// output pair's spectrum with the model.
template <class Sample>
void CheckImpulseResponse(Instance& inst, Player<Sample>& player, double rate, const Crossover& model,
                          const juce::String& label)
{
  // One second of silence. Its first block also carries the pending host edits to the plug-in, so
  // the glides they start have run out before the impulse arrives.
  player.Silence(static_cast<int>(rate));
  // What still rings after 8192 frames, about 186 ms at 44100 Hz, is missing from the measured
  // spectrum. A lower crossover or a steeper filter in a scenario may need a longer run to stay
  // within the tolerance.
  constexpr int kLength = 8192;
  const std::vector<std::vector<double>> impulse = {{1.0}, {1.0}};
  const auto response = player.Run(impulse, kLength);
  // Disabled buses have no channels in the buffer, so the model's remaining pairs are not
  // compared. With the main output alone this is 1, and a band routed elsewhere shows as missing
  // from pair 0.
  const int pairs = juce::jmin(4, inst.getTotalNumOutputChannels() / 2);
  double worst = 0;
  juce::String worstAt;
  for (double hz : kProbeHz)
  {
    if (hz >= rate / 2) continue;
    const double w = 2 * butterworth::kPi * hz / rate;
    const auto expected = model.Response(w, rate);
    for (int pair = 0; pair < pairs; ++pair)
      for (int c = 0; c < 2; ++c)
      {
        // Pair p occupies channels 2p and 2p + 1, so pair 3 left is channel 6.
        const cplx measured = Spectrum(response[static_cast<size_t>(2 * pair + c)], w);
        const double err = std::abs(measured - expected[static_cast<size_t>(pair)]);
        if (err > worst)
        {
          worst = err;
          worstAt = juce::String(hz) + " Hz, output pair " + juce::String(pair) + (c ? " right" : " left") +
                    ": measured |H| " + juce::String(std::abs(measured), 6) + ", expected " +
                    juce::String(std::abs(expected[static_cast<size_t>(pair)]), 6);
        }
      }
  }
  if (!Check(worst <= Tolerance<Sample>(), label + ": impulse response off by " + Sci(worst) + " at " + worstAt))
    return;
  Note(label + ": ok (largest deviation " + Sci(worst) + ")");
}

//==============================================================================
struct Host
{
  // Both members must be filled before Create is called: RunAll registers the VST 3 format here
  // and CheckScan stores the description it found.
  juce::AudioPluginFormatManager formats;
  juce::PluginDescription description;

  // Runs the message loop for 20 ms, so it has to be called on the message thread, which here is
  // the thread of main.
  static void Pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

  // The result is null when JUCE could not create the instance; that is already counted, so
  // callers just return. Pass pump as false to see the instance before any queued message has been
  // handled.
  std::unique_ptr<Instance> Create(double rate, int block, bool pump = true)
  {
    juce::String error;
    auto inst = formats.createPluginInstance(description, rate, block, error);
    Check(inst != nullptr,
          "createPluginInstance(" + juce::String(rate) + ", " + juce::String(block) + ") gave no instance: " + error);
    if (pump) Pump();  // what the instance tells the host arrives on the message thread
    return inst;
  }
};

// Disabled buses stay in the list, because the layout has to name every bus the plug-in has.
// Layout(4, 2) gives two stereo and two disabled outputs, 4 output channels in total.
juce::AudioProcessor::BusesLayout Layout(int outputBuses, int enabledOutputs)
{
  juce::AudioProcessor::BusesLayout layout;
  layout.inputBuses.add(juce::AudioChannelSet::stereo());
  for (int b = 0; b < outputBuses; ++b)
    layout.outputBuses.add(b < enabledOutputs ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
  return layout;
}

//==============================================================================
// 1. Scanning.
bool CheckScan(Host& host, const juce::String& bundle)
{
  Section("1. scan");
  juce::VST3PluginFormat format;
  Check(format.fileMightContainThisPluginType(bundle), "fileMightContainThisPluginType(" + bundle + ") is false");
  juce::OwnedArray<juce::PluginDescription> found;
  format.findAllTypesForFile(found, bundle);
  // Later code needs exactly one entry, as found[0] is used without another test. False makes
  // RunAll stop, since without a description no instance can be created.
  if (!Check(found.size() == 1, "findAllTypesForFile found " + juce::String(found.size()) + " plug-ins, expected 1"))
    return false;
  const juce::PluginDescription& d = *found[0];
  Note("found " + Quote(d.name) + " by " + Quote(d.manufacturerName) + ", version " + d.version + ", category " +
       Quote(d.category) + ", " + juce::String(d.numInputChannels) + " in / " + juce::String(d.numOutputChannels) +
       " out");
  Check(d.name == "TalvorVeskar", "name is " + Quote(d.name));
  Check(d.manufacturerName == "Talvor", "manufacturer is " + Quote(d.manufacturerName));
  Check(d.pluginFormatName == "VST3", "format is " + Quote(d.pluginFormatName));
  Check(d.version == "1.0.1", "version is " + Quote(d.version));
  Check(!d.isInstrument, "reported as an instrument");
  Check(d.numInputChannels == 2, "input channels " + juce::String(d.numInputChannels) + ", expected 2");
  Check(d.numOutputChannels == 8, "output channels " + juce::String(d.numOutputChannels) + ", expected 8");

  // Scans the bundle a second time through the list class that hosts use for their plug-in
  // database, which must also end up with one type.
  juce::KnownPluginList list;
  juce::OwnedArray<juce::PluginDescription> added;
  list.scanAndAddFile(bundle, true, added, format);
  Check(list.getNumTypes() == 1, "KnownPluginList holds " + juce::String(list.getNumTypes()) + " types after scanning");
  // A copy, because found deletes its entries when this function returns. Later instances are
  // created from it.
  host.description = d;
  return true;
}

//==============================================================================
// 2. Buses.
void CheckBuses(Host& host)
{
  Section("2. buses");
  auto inst = host.Create(44100, 512);
  if (!inst) return;
  Check(inst->getName() == "TalvorVeskar", "instance name " + Quote(inst->getName()));

  const char* outputNames[] = {"main output", "output 1", "output 2", "output 3"};
  if (Check(inst->getBusCount(true) == 1, "input buses: " + juce::String(inst->getBusCount(true))))
  {
    auto* in = inst->getBus(true, 0);
    Check(in->getName() == "input", "input bus is named " + Quote(in->getName()));
    Check(in->getDefaultLayout() == juce::AudioChannelSet::stereo(), "input bus is not stereo by default");
  }
  if (Check(inst->getBusCount(false) == 4, "output buses: " + juce::String(inst->getBusCount(false)) + ", expected 4"))
  {
    // Read before any setBusesLayout call, so this is the layout an instance starts with.
    const auto layout = inst->getBusesLayout();
    for (int b = 0; b < 4; ++b)
    {
      auto* bus = inst->getBus(false, b);
      Check(bus->getName() == outputNames[b], "output bus " + juce::String(b) + " is named " + Quote(bus->getName()) +
                                                ", expected " + Quote(outputNames[b]));
      Check(bus->getDefaultLayout() == juce::AudioChannelSet::stereo(),
            "output bus " + juce::String(b) + " default layout " + bus->getDefaultLayout().getDescription());
      Check(layout.getChannelSet(false, b) == juce::AudioChannelSet::stereo(),
            "output bus " + juce::String(b) +
              " in the default layout: " + layout.getChannelSet(false, b).getDescription());
    }
    Note("default layout: " + juce::String(inst->getTotalNumInputChannels()) + " in, " +
         juce::String(inst->getTotalNumOutputChannels()) + " out");
  }

  struct Row
  {
    const char* what;
    juce::AudioProcessor::BusesLayout layout;
    bool accepted;
  };
  // The two layouts to be refused differ in one bus from a layout that the table expects to be
  // accepted, so a refusal can be put down to that bus.
  auto mono = Layout(4, 4);
  mono.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
  auto surround = Layout(4, 1);
  surround.outputBuses.getReference(0) = juce::AudioChannelSet::create5point1();
  const Row rows[] = {
    {"stereo in, main output only", Layout(4, 1), true},
    {"stereo in, main output and output 1", Layout(4, 2), true},
    {"stereo in, all four outputs", Layout(4, 4), true},
    {"mono in", mono, false},
    {"5.1 main output", surround, false},
  };
  for (const Row& row : rows)
    Check(inst->checkBusesLayoutSupported(row.layout) == row.accepted,
          juce::String("checkBusesLayoutSupported(") + row.what + ") " + (row.accepted ? "refused" : "accepted"));

  // The table above just asks whether layouts are supported; this applies one. The instance has
  // not been prepared yet, so the buses are free to change.
  if (Check(inst->setBusesLayout(Layout(4, 1)), "setBusesLayout(stereo in, main output only) refused"))
  {
    Check(inst->getTotalNumOutputChannels() == 2,
          "main-only layout leaves " + juce::String(inst->getTotalNumOutputChannels()) + " output channels");
    for (int b = 1; b < 4; ++b)
      Check(!inst->getBus(false, b)->isEnabled(), "output bus " + juce::String(b) + " still enabled");
  }
  // Going back to four outputs shows that buses can be enabled again after having been off, with 4
  // * 2 = 8 channels.
  Check(inst->setBusesLayout(Layout(4, 4)), "setBusesLayout(all four outputs) refused after main-only");
  Check(inst->getTotalNumOutputChannels() == 8,
        "all-outputs layout gives " + juce::String(inst->getTotalNumOutputChannels()) + " output channels");
}

//==============================================================================
// 3. Parameters as listed.
void CheckParameters(Host& host)
{
  Section("3. parameters");
  auto inst = host.Create(44100, 512);
  if (!inst) return;
  // Values as JUCE holds them once the instance is active.
  inst->prepareToPlay(44100, 512);
  const auto& params = inst->getParameters();
  for (Param* p : params)
    Note(juce::String(p->getParameterIndex()).paddedLeft(' ', 2) + " " + Quote(p->getName(64)).paddedRight(' ', 12) +
         " default " + juce::String(p->getDefaultValue(), 5) + "  value " + juce::String(p->getValue(), 5) + "  text " +
         Quote(p->getCurrentValueAsText()) + "  label " + Quote(p->getLabel()) + "  steps " +
         juce::String(p->getNumSteps()));

  // The host's order: program change, host bypass, then the plug-in's fifteen.
  juce::StringArray names, expectedNames{"Preset", "Bypass"};
  // Names are compared as an ordered list. Sorting or searching would hide a changed order, on
  // which the fixed indices in CheckValuesRead depend, and "Bypass" appears twice.
  for (Param* p : params) names.add(p->getName(64));
  for (const char* name : kParamNames) expectedNames.add(name);
  Check(names == expectedNames, "parameters listed as " + names.joinIntoString(", "));

  // JUCE reports defaults as normalised values, so the plain ones are converted: 250 Hz becomes
  // about 0.400 and 2500 Hz about 0.557.
  const double lowFreqDefault = ShapedNormalised(250, 50, 5000, kFreqShape);
  const double highFreqDefault = ShapedNormalised(2500, 200, 18000, kFreqShape);
  struct Row
  {
    const char* name;
    double defaultValue;
    const char* defaultText;
    const char* label;
    std::vector<std::pair<float, const char*>> texts;  // getText at other values
  };
  // The gains run from -60 to 20 dB in a straight line, so the default 0 dB is (0 + 60) / 80 =
  // 0.75 and 0.5 is -20 dB. The texts at 0 and 1 pin down the ends of each range.
  const std::vector<Row> rows = {
    {"Gain Low", 0.75, "0.0", "dB", {{0.0f, "-60.0"}, {1.0f, "20.0"}, {0.5f, "-20.0"}}},
    {"Gain Mid", 0.75, "0.0", "dB", {{0.0f, "-60.0"}, {1.0f, "20.0"}}},
    {"Gain High", 0.75, "0.0", "dB", {{0.0f, "-60.0"}, {1.0f, "20.0"}}},
    {"Low On", 1, "on", "", {{0.0f, "off"}}},
    {"Mid On", 1, "on", "", {{0.0f, "off"}}},
    {"High On", 1, "on", "", {{0.0f, "off"}}},
    {"Low Out", 0, "0", "", {{1.0f, "3"}}},
    {"Mid Out", 0, "0", "", {{1.0f, "3"}}},
    {"High Out", 0, "0", "", {{1.0f, "3"}}},
    {"LowSlope", 0, "0", "", {{1.0f, "1"}}},
    {"HighSlope", 0, "0", "", {{1.0f, "1"}}},
    {"Low Freq", lowFreqDefault, "250", "Hz", {{0.0f, "50"}, {1.0f, "5000"}}},
    {"High Freq", highFreqDefault, "2500", "Hz", {{0.0f, "200"}, {1.0f, "18000"}}},
    {"Dry/Wet", 1, "100", "%", {{0.0f, "0"}, {0.5f, "50"}}},
    {"Bypass", 0, "off", "", {{1.0f, "on"}}},
  };
  // Collects the parameters whose current value is not the default, so that they are reported in
  // one failure after the loop and not line by line.
  juce::String stale;
  for (const Row& row : rows)
  {
    Param* p = Find(*inst, row.name);
    if (!p) continue;
    const juce::String n = Quote(row.name);
    Check(std::abs(p->getDefaultValue() - row.defaultValue) < 1e-5,
          n + " default " + juce::String(p->getDefaultValue(), 6) + ", expected " + juce::String(row.defaultValue, 6));
    Check(p->getText(p->getDefaultValue(), 64) == row.defaultText, n + " getText(default) " +
                                                                     Quote(p->getText(p->getDefaultValue(), 64)) +
                                                                     ", expected " + Quote(row.defaultText));
    // JUCE's own copy of the value, which it takes from the component's state.
    if (std::abs(p->getValue() - row.defaultValue) >= 1e-5)
      stale += " " + Quote(row.name) + "=" + juce::String(p->getValue()) + " " + Quote(p->getCurrentValueAsText());
    Check(p->getLabel() == row.label, n + " label " + Quote(p->getLabel()) + ", expected " + Quote(row.label));
    Check(p->isAutomatable(), n + " is not automatable");
    for (const auto& [value, text] : row.texts)
      Check(p->getText(value, 64) == text,
            n + " getText(" + juce::String(value) + ") " + Quote(p->getText(value, 64)) + ", expected " + Quote(text));
  }

  Check(stale.isEmpty(), "on a fresh instance JUCE reports" + stale);
  Note("defaults, labels and texts checked for 15 parameters");

  Param* bypass = inst->getBypassParameter();
  if (Check(bypass != nullptr, "getBypassParameter() is null: the host-side \"Bypass\" is not recognised"))
  {
    Check(bypass->getName(64) == "Bypass", "bypass parameter is named " + Quote(bypass->getName(64)));
    Check(bypass->getDefaultValue() == 0.0f, "bypass default " + juce::String(bypass->getDefaultValue()));
    Check(bypass->getText(0.0f, 64) == "off", "bypass getText(0) " + Quote(bypass->getText(0.0f, 64)));
    Check(bypass->getText(1.0f, 64) == "on", "bypass getText(1) " + Quote(bypass->getText(1.0f, 64)));
    Check(bypass != Find(*inst, "Bypass"), "the plug-in's own \"Bypass\" is taken as the host bypass");
  }

  // Host edits: JUCE shows the text of the value it sent (truncated), the
  // plug-in keeps the value rounded to its step, as its saved state tells.
  struct Edit
  {
    // Index into kParamNames and into the saved values. text is what JUCE should show right after
    // the edit, plain what the saved state should hold.
    int index;
    float normalised;
    juce::String text;
    double plain;
  };
  const double half = 0.5;
  // Several values are picked so that display and setting differ. Low Freq at 0.5 shows 487 and is
  // kept as 488, and Dry/Wet at 0.506 shows 50 and is kept as 51. Gain High at 0.0001 is kept as
  // about -59.992, which shows that gains are not stepped.
  const Edit edits[] = {
    {11, 0.5f, juce::String(ShapedPlainTruncated(half, 50, 5000, kFreqShape)),
     double(ShapedPlain(half, 50, 5000, kFreqShape))},
    {12, 0.5f, juce::String(ShapedPlainTruncated(half, 200, 18000, kFreqShape)),
     double(ShapedPlain(half, 200, 18000, kFreqShape))},
    {1, 0.5f, "-20.0", -20.0},
    {2, 0.0001f, "-60.0", -60.0 + 80.0 * double(0.0001f)},  // continuous: not rounded to 0.1 dB
    {6, 1.0f / 3, "1", 1},
    {7, 2.0f / 3, "2", 2},
    {3, 0.7f, "off", 1},  // the text truncates, the setting rounds
    {13, 0.506f, "50", 51},
  };
  // Starts from the defaults and takes in the edits one after another. The fifteen saved values
  // are compared at the end, so an edit that reached the wrong parameter shows up too.
  std::array<double, 15> expected = kDefaultsPlain;
  for (const Edit& e : edits)
  {
    Param* p = Find(*inst, kParamNames[e.index]);
    if (!p) continue;
    SetFromHost(p, e.normalised);
    expected[static_cast<size_t>(e.index)] = e.plain;
    Check(p->getCurrentValueAsText() == e.text, Quote(kParamNames[e.index]) + " set to " + juce::String(e.normalised) +
                                                  " shows " + Quote(p->getCurrentValueAsText()) + ", expected " +
                                                  Quote(e.text));
  }
  juce::MemoryBlock saved;
  inst->getStateInformation(saved);
  CheckSaved(Decode(saved), expected, 0, "after host edits");
  inst->releaseResources();
}

//==============================================================================
// 3b. Values at once. JUCE fills its copy of the parameter values from the
// component's state when it creates an instance and at every restore; whatever
// the plug-in asks of it on the message thread comes later. A host that reads,
// saves or automates before the message loop turns must see the real values.
double NormalisedOf(int index, double plain)
{
  // The inverse of the plain values in a saved state: a gain of -12 dB gives 48 / 80 = 0.6, output
  // 2 gives 2 / 3, and a mix of 80 gives 0.8. Switches and slopes are 0 or 1 and need no
  // conversion.
  switch (index)
  {
    case 0:
    case 1:
    case 2: return (plain + 60) / 80;
    case 6:
    case 7:
    case 8: return plain / 3;
    case 11: return ShapedNormalised(plain, 50, 5000, kFreqShape);
    case 12: return ShapedNormalised(plain, 200, 18000, kFreqShape);
    case 13: return plain / 100;
    default: return plain;  // switches and slopes
  }
}

// Every parameter JUCE lists, read through its parameter objects: "Preset", the
// host bypass, then the plug-in's fifteen as the state holds them.
void CheckValuesRead(Instance& inst, const SavedState& state, const juce::String& label)
{
  if (!state.ok) return;
  const auto& params = inst.getParameters();
  // 2 host-side entries and 15 of the plug-in. The loop reads indices 0 to 16, so any other count
  // has to end the check here.
  if (!Check(params.size() == 17, label + ": " + juce::String(params.size()) + " parameters")) return;
  juce::String wrong;
  for (int i = 0; i < 17; ++i)
  {
    // Index 0 is "Preset", expected at 0, and index 1 the host bypass. The plug-in's own
    // parameters follow, so list index i belongs to saved value i - 2.
    const double expected = i == 0   ? 0.0
                            : i == 1 ? (state.hostBypass ? 1.0 : 0.0)
                                     : NormalisedOf(i - 2, state.values[i - 2]);
    if (std::abs(params[i]->getValue() - expected) > 1e-6)
      wrong += " " + Quote(params[i]->getName(64)) + " " + juce::String(params[i]->getValue(), 5) + " (expected " +
               juce::String(expected, 5) + ")";
  }
  if (Check(wrong.isEmpty(), label + ", without a turn of the message loop, JUCE reads" + wrong))
    Note(label + ": all 17 values read at once");
}

void CheckValuesAtOnce(Host& host)
{
  Section("3b. values at once");
  // The message loop is not run here, unlike in the other checks. Running it would let later
  // notifications correct the values and hide what a host reads straight after creation.
  auto a = host.Create(44100, 512, false), b = host.Create(44100, 512, false);
  if (!a || !b) return;
  // Built by hand from the known defaults. ok must be set, or CheckValuesRead would return without
  // comparing anything.
  SavedState defaults;
  defaults.ok = true;
  std::copy(kDefaultsPlain.begin(), kDefaultsPlain.end(), defaults.values);
  defaults.hostBypass = 0;
  CheckValuesRead(*a, defaults, "fresh instance");

  Apply(*a, {{"Gain Low", 0.6f},
             {"Mid On", 0.0f},
             {"High Out", 1.0f},
             {"LowSlope", 1.0f},
             {"Low Freq", 0.3f},
             {"High Freq", 0.7f},
             {"Dry/Wet", 0.8f},
             {nullptr, 1.0f}});
  juce::MemoryBlock saved;
  a->getStateInformation(saved);
  // The expected values come from the saved state and not from the edits, because the plug-in
  // rounds to its steps. Low Freq at 0.3 is saved as 123 Hz, which reads back as about 0.2998.
  const SavedState edited = Decode(saved);
  b->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  CheckValuesRead(*b, edited, "fresh instance after a restore");

  // The host's own edits since, then the restore: the restored values, not the edits.
  RestoreDefaults(*a);
  // The edits back to the defaults have not been followed by an audio block, so they may still be
  // waiting when the state is restored. The restored values must win over them.
  a->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  CheckValuesRead(*a, edited, "edited instance after a restore");
  // Messages queued by the restore are handled now. Comparing once more shows that none of them
  // puts an older value back.
  host.Pump();
  CheckValuesRead(*a, edited, "the same once the message loop has turned");
}

//==============================================================================
// 4. Audio.
template <class Sample>
void CheckAudio(Host& host, double rate, int block)
{
  const juce::String config =
    juce::String(sizeof(Sample) * 8) + "-bit " + juce::String(rate) + " Hz / " + juce::String(block);
  auto inst = host.Create(rate, block);
  if (!inst) return;
  const bool wide = sizeof(Sample) == sizeof(double);
  if (wide && !Check(inst->supportsDoublePrecisionProcessing(), "supportsDoublePrecisionProcessing() is false")) return;
  // Chosen before the first prepareToPlay, and it has to match Sample, which decides the
  // processBlock overload that Player calls.
  inst->setProcessingPrecision(wide ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);

  // Fewer outputs connected: the plain crossover on the main output, and a
  // band routed to an output the host left out is gone from what it hears.
  struct Partial
  {
    int enabledOutputs;
    Scenario scenario;
  };
  // The model still routes a band to its pair even if that pair is not connected; the comparison
  // simply stops at the connected pairs. In the last row the low band must appear on output 1,
  // while the high band must be heard nowhere.
  const Partial partials[] = {
    {1, {"main output only, defaults", {}, [](Crossover&) {}}},
    {1, {"main output only, Low Out 1", {{"Low Out", 1.0f / 3}}, [](Crossover& m) { m.route[0] = 1; }}},
    {2,
     {"main output and output 1, Low Out 1, High Out 3",
      {{"Low Out", 1.0f / 3}, {"High Out", 1.0f}},
      [](Crossover& m) { m.route[0] = 1, m.route[2] = 3; }}},
  };
  for (const Partial& partial : partials)
  {
    if (!Check(inst->setBusesLayout(Layout(4, partial.enabledOutputs)),
               config + ": layout with " + juce::String(partial.enabledOutputs) + " output(s) refused"))
      continue;
    // Follows the layout change, since preparing sets the instance up for the buses then enabled.
    // releaseResources at the end of the round lets the next round change the layout again.
    inst->prepareToPlay(rate, block);
    Player<Sample> player(*inst, block);
    // The instance is shared by the rounds, so the settings of the one before have to be undone
    // first.
    RestoreDefaults(*inst);
    Apply(*inst, partial.scenario.settings);
    Crossover model;
    partial.scenario.expect(model);
    CheckImpulseResponse(*inst, player, rate, model, config + ", " + partial.scenario.what);
    inst->releaseResources();
  }

  // Every output, and the host moving parameters between responses.
  if (!Check(inst->setBusesLayout(Layout(4, 4)), config + ": all-outputs layout refused")) return;
  inst->prepareToPlay(rate, block);
  Player<Sample> player(*inst, block);
  // The plug-in keeps whole Hz, so the model must use the rounded frequencies, 488 and 1773, and
  // not the exact points on the curve.
  const double lowMoved = ShapedPlain(0.5, 50, 5000, kFreqShape), highMoved = ShapedPlain(0.5, 200, 18000, kFreqShape);
  // These run in order on one prepared instance, so each also tests the change from the one
  // before. "host bypass off again" has no settings and makes sense just after "host bypass".
  const std::vector<Scenario> scenarios = {
    {"defaults", {}, [](Crossover&) {}},
    {"Gain Low -60 dB", {{"Gain Low", 0.0f}}, [](Crossover& m) { m.gain[0] = DbToAmp(-60); }},
    {"Gain Mid -20 dB, Gain High +20 dB",
     {{"Gain Mid", 0.5f}, {"Gain High", 1.0f}},
     [](Crossover& m) { m.gain[1] = DbToAmp(-20), m.gain[2] = DbToAmp(20); }},
    {"Low Out 1, Mid Out 2, High Out 3",
     {{"Low Out", 1.0f / 3}, {"Mid Out", 2.0f / 3}, {"High Out", 1.0f}},
     [](Crossover& m) { m.route[0] = 1, m.route[1] = 2, m.route[2] = 3; }},
    {"every band to output 2",
     {{"Low Out", 2.0f / 3}, {"Mid Out", 2.0f / 3}, {"High Out", 2.0f / 3}},
     [](Crossover& m) { m.route[0] = m.route[1] = m.route[2] = 2; }},
    {"Mid On off", {{"Mid On", 0.0f}}, [](Crossover& m) { m.on[1] = false; }},
    {"Dry/Wet 50 %, Low Out 1",
     {{"Dry/Wet", 0.5f}, {"Low Out", 1.0f / 3}},
     [](Crossover& m) { m.mix = 0.5, m.route[0] = 1; }},
    {"48 dB/oct slopes", {{"LowSlope", 1.0f}, {"HighSlope", 1.0f}}, [](Crossover& m) { m.lowOrder = m.highOrder = 8; }},
    {"crossovers moved to the middle of their ranges",
     {{"Low Freq", 0.5f}, {"High Freq", 0.5f}},
     [=](Crossover& m) { m.lowHz = lowMoved, m.highHz = highMoved; }},
    {"plug-in Bypass on, High Out 3", {{"Bypass", 1.0f}, {"High Out", 1.0f}}, [](Crossover& m) { m.bypass = true; }},
    {"host bypass", {{nullptr, 1.0f}}, [](Crossover& m) { m.hostBypass = true; }},
    {"host bypass off again", {}, [](Crossover&) {}},
  };
  for (const Scenario& s : scenarios)
  {
    RestoreDefaults(*inst);
    Apply(*inst, s.settings);
    Crossover model;
    s.expect(model);
    CheckImpulseResponse(*inst, player, rate, model, config + ", " + s.what);
  }
  inst->releaseResources();
}

//==============================================================================
// 5. State: saved from one instance, restored into another, same sound.
std::vector<std::vector<double>> Noise(int frames, unsigned seed)
{
  // Both channels draw from one generator, one after the other, so they carry different noise and
  // swapped channels would be noticed. The fixed seed makes a run repeatable.
  tvtest::Noise<> source(seed, 0.5);
  std::vector<std::vector<double>> noise(2, std::vector<double>(static_cast<size_t>(frames)));
  for (auto& ch : noise)
    for (double& s : ch) s = static_cast<double>(static_cast<float>(source()));  // exact in both widths
  return noise;
}

void CheckState(Host& host)
{
  Section("5. state");
  constexpr double kRate = 48000;
  constexpr int kBlock = 256;
  auto a = host.Create(kRate, kBlock), b = host.Create(kRate, kBlock);
  if (!a || !b) return;

  juce::MemoryBlock saved;
  a->getStateInformation(saved);
  CheckSaved(Decode(saved), kDefaultsPlain, 0, "fresh instance");

  // The two instances get the same precision, layout and preparation, in this order, because their
  // outputs are later compared bit for bit.
  for (Instance* inst : {a.get(), b.get()})
  {
    inst->setProcessingPrecision(juce::AudioProcessor::doublePrecision);
    inst->setBusesLayout(Layout(4, 4));
    inst->prepareToPlay(kRate, kBlock);
  }
  const std::vector<Setting> settings = {{"Gain Low", 0.6f},    {"Gain High", 0.9f}, {"Mid On", 0.0f},
                                         {"Low Out", 1.0f / 3}, {"High Out", 1.0f},  {"LowSlope", 1.0f},
                                         {"Low Freq", 0.3f},    {"High Freq", 0.7f}, {"Dry/Wet", 0.8f}};
  Apply(*a, settings);
  std::array<double, 15> expected = kDefaultsPlain;
  // The float is widened before the arithmetic, as the host passes a float: 0.6f gives about -12
  // dB and 0.9f about 12 dB.
  expected[0] = -60 + 80 * double(0.6f);
  expected[2] = -60 + 80 * double(0.9f);
  expected[4] = 0;
  expected[6] = 1;
  expected[8] = 3;
  expected[9] = 1;
  // Frequencies are rounded to whole Hz, here 123 and 5308.
  expected[11] = ShapedPlain(double(0.3f), 50, 5000, kFreqShape);
  expected[12] = ShapedPlain(double(0.7f), 200, 18000, kFreqShape);
  expected[13] = 80;

  a->getStateInformation(saved);
  Note("getStateInformation gave " + juce::String(saved.getSize()) + " bytes");
  CheckSaved(Decode(saved), expected, 0, "edited instance");
  b->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  // The host's own values for a, as set, are not yet quantised to the plug-in's steps.
  a->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  host.Pump();
  juce::MemoryBlock resaved;
  b->getStateInformation(resaved);
  CheckSaved(Decode(resaved), expected, 0, "restored instance saved again");
  int unfollowed = 0;
  // Exact equality is fair here, because both instances took their values from the same saved
  // block and not from separate edits.
  for (Param* p : a->getParameters())
    if (b->getParameters()[p->getParameterIndex()]->getValue() != p->getValue()) ++unfollowed;
  Check(unfollowed == 0, "after the restore " + juce::String(unfollowed) +
                           " of JUCE's parameter values differ from the saved instance's");

  // Both instances start from their first block: the same input gives the same output.
  const auto noise = Noise(static_cast<int>(kRate), 7);
  // Neither instance has processed a block so far, so filters and glides start from the same
  // point. Playing anything through just one of them before this would break the exact comparison.
  Player<double> pa(*a, kBlock), pb(*b, kBlock);
  const auto outA = pa.Run(noise, static_cast<int>(kRate)), outB = pb.Run(noise, static_cast<int>(kRate));
  // The energy guards against an empty success: two silent outputs would also differ by 0.
  double worst = 0, energy = 0;
  for (size_t c = 0; c < outA.size(); ++c)
    for (size_t s = 0; s < outA[c].size(); ++s)
    {
      worst = std::max(worst, std::abs(outA[c][s] - outB[c][s]));
      energy += outA[c][s] * outA[c][s];
    }
  Check(energy > 0, "the saved instance played silence");
  if (Check(worst == 0, "restored instance differs from the saved one by up to " + juce::String(worst, 12)))
    Note("restored instance sounds the same");

  // A host-bypassed state comes back host-bypassed.
  Apply(*a, {{nullptr, 1.0f}});
  a->getStateInformation(saved);
  CheckSaved(Decode(saved), expected, 1, "host-bypassed instance");
  auto c = host.Create(kRate, kBlock);
  if (!c) return;
  c->setBusesLayout(Layout(4, 4));
  c->prepareToPlay(kRate, kBlock);  // a set-up clears the host bypass; the restore comes after it
  c->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
  host.Pump();
  c->getStateInformation(resaved);
  CheckSaved(Decode(resaved), expected, 1, "host-bypassed state restored and saved again");
  // This instance was left at JUCE's default single precision, so it is played with float. The
  // noise holds values that a float represents exactly, which is why a deviation of 0 can be
  // demanded below.
  Player<float> pc(*c, kBlock);
  // A single block, so the restored bypass must be in force from the first frame.
  const auto outC = pc.Run(noise, kBlock);
  double deviation = 0;
  for (size_t ch = 0; ch < 2; ++ch)
    for (size_t s = 0; s < static_cast<size_t>(kBlock); ++s)
      deviation = std::max(deviation, std::abs(outC[ch][s] - noise[ch][s]));
  // A host-bypassed plug-in must leave channels 2 to 7 silent, as the Crossover model also has it.
  double others = 0;
  for (size_t ch = 2; ch < outC.size(); ++ch)
    for (double v : outC[ch]) others = std::max(others, std::abs(v));
  Check(deviation == 0 && others == 0, "host-bypassed restored instance: main output off its input by " +
                                         juce::String(deviation) + ", outputs 1 to 3 up to " + juce::String(others));
  if (Param* bypass = c->getBypassParameter())
    Check(bypass->getValue() == 1.0f, "after the restore JUCE's bypass parameter reads " +
                                        juce::String(bypass->getValue()) + " while the plug-in is host-bypassed");
  c->releaseResources();
  a->releaseResources();
  b->releaseResources();
}

//==============================================================================
// 6. Many instances, one after another.
void CheckRepeatedCreation(Host& host)
{
  Section("6. create and release instances");
  int created = 0;
  for (int i = 0; i < 50; ++i)
  {
    // The instance is destroyed at the end of each round, so this loop tests creation after a
    // complete release.
    auto inst = host.Create(44100, 128);
    if (!inst) break;
    ++created;
    inst->prepareToPlay(44100, 128);
    Player<float> player(*inst, 128);
    player.Silence(256);
    inst->releaseResources();
  }
  Check(created == 50, "only " + juce::String(created) + " of 50 instances were created one after another");

  // Several alive at once, released in creation order.
  std::vector<std::unique_ptr<Instance>> alive;
  // An instance that could not be created is left out, so the vector holds no null pointers and
  // the loops below need no test.
  for (int i = 0; i < 8; ++i)
    if (auto inst = host.Create(48000, 64)) alive.push_back(std::move(inst));
  Check(alive.size() == 8, "only " + juce::String(static_cast<int>(alive.size())) + " of 8 instances alive at once");
  for (auto& inst : alive)
  {
    inst->setProcessingPrecision(juce::AudioProcessor::doublePrecision);
    inst->prepareToPlay(48000, 64);
    Player<double> player(*inst, 64);
    player.Silence(128);
  }
  for (auto& inst : alive)
  {
    inst->releaseResources();
    // Destroys the instances one by one in creation order. The vector keeps its eight emptied
    // entries, so the size tested below is still that of the instances created.
    inst.reset();
  }
  if (created == 50 && alive.size() == 8)
    Note("50 instances one after another and 8 at once: created, played, released");
}

//==============================================================================
// 7. The editor.
void CheckEditor(Host& host, bool display)
{
  Section("7. editor");
  auto inst = host.Create(44100, 512);
  if (!inst) return;
  // Having no editor or no display ends this step with a note and without a failure, so the
  // program can also pass on a machine without a screen.
  if (!inst->hasEditor())
  {
    Note("no editor (hasEditor() is false); skipped");
    return;
  }
  if (!display || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
  {
    Note("no display; editor step skipped (run under xvfb-run)");
    return;
  }
  // Twice: every attach opens a new window, every removal closes it.
  const int failuresBefore = gFailures;
  for (int round = 1; round <= 2; ++round)
  {
    const juce::String when = "editor opened a " + juce::String(round == 1 ? "first" : "second") + " time: ";
    // The caller owns the editor JUCE returns, and deleting it is what closes it. It is declared
    // inside the loop so that each round starts with a new one.
    std::unique_ptr<juce::AudioProcessorEditor> editor(inst->createEditorIfNeeded());
    if (!Check(editor != nullptr, when + "hasEditor() is true but createEditorIfNeeded() gave no editor")) return;
    Check(editor->getWidth() == 560 && editor->getHeight() == 285, when + "size " + juce::String(editor->getWidth()) +
                                                                     " x " + juce::String(editor->getHeight()) +
                                                                     ", expected 560 x 285");
    Check(inst->getActiveEditor() == editor.get(), when + "getActiveEditor() is not the editor just created");
    // Gives the editor a native window of its own. Without it getPeer returns null and there is no
    // window to search for the plug-in's.
    editor->addToDesktop(0);
    editor->setVisible(true);
    // Opening windows takes several events, so the loop runs for 300 ms before anything is looked
    // for.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    Check(editor->isShowing(), when + "JUCE's editor window is not showing");
    std::vector<unsigned long> plugWindows;
    if (auto* peer = editor->getPeer())
      plugWindows = ForeignWindowsInside(reinterpret_cast<unsigned long>(peer->getNativeHandle()), 560, 285);
    Check(plugWindows.size() == 1, when + juce::String(static_cast<int>(plugWindows.size())) +
                                     " viewable 560 x 285 windows of the plug-in inside the host's window, expected 1");
    // The window ids found above are kept past this point, and the 100 ms that follow give the
    // windows time to go away before they are looked up again.
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    Check(inst->getActiveEditor() == nullptr, when + "getActiveEditor() still set after the editor was deleted");
    for (unsigned long w : plugWindows)
      Check(!WindowExists(w), when + "the plug-in's window " + juce::String::toHexString(static_cast<juce::int64>(w)) +
                                " still exists after the editor was closed");
  }
  if (gFailures == failuresBefore)
    Note("editor opened and closed twice; the plug-in's window appeared inside the host's and went away");
}

int RunAll(const juce::String& bundle, bool display)
{
  Host host;
  // The format manager takes ownership of the raw pointer and deletes it together with host.
  host.formats.addFormat(new juce::VST3PluginFormat());
  if (!CheckScan(host, bundle)) return gFailures;
  CheckBuses(host);
  CheckParameters(host);
  CheckValuesAtOnce(host);
  Section("4. audio");
  // Two rates, two block sizes and two sample widths make 8 runs, each with its own instance. The
  // frame counts are not multiples of every block size, so short final blocks are covered as well.
  for (double rate : {44100.0, 48000.0})
    for (int block : {64, 512})
    {
      CheckAudio<float>(host, rate, block);
      CheckAudio<double>(host, rate, block);
    }
  CheckState(host);
  CheckRepeatedCreation(host);
  CheckEditor(host, display);
  return gFailures;
}
}  // namespace

int main(int argc, char* argv[])
{
  // Exit code 2 tells wrong usage apart from failed checks, which give 1.
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <path to TalvorVeskar.vst3>\n", argv[0]);
    return 2;
  }
  // A relative argument is resolved against the working directory, so JUCE gets a full path; an
  // absolute one is kept as it is.
  const juce::String bundle = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]).getFullPathName();
  // Called before JUCE is initialised. The result is used as the sign that a display can be
  // reached, and without it CheckEditor skips its work.
  const bool display = InternWindowManagerAtoms();
  // Declared outside the block that holds JUCE, so it outlives it and assertions raised while JUCE
  // shuts down are counted too. JUCE does not own the logger, hence the reset to null before it
  // goes out of scope.
  AssertionCounter logger;
  juce::Logger::setCurrentLogger(&logger);
  {
    juce::ScopedJuceInitialiser_GUI juce;
    RunAll(bundle, display);
  }
  juce::Logger::setCurrentLogger(nullptr);
  std::cout << "\n"
            << (gFailures ? juce::String(gFailures) + " check(s) failed" : juce::String("all checks passed"))
            << std::endl;
  // Reports 1 and not the number of failures, because an exit status keeps just its low eight bits
  // on POSIX systems and a count of 256 would read as success.
  return gFailures ? 1 : 0;
}
