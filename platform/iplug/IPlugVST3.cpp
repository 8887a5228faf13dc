#include "iplug/IPlugVST3.h"

#include "iplug/IGraphics.h"
#include "iplug/IPlugVST3View.h"
#include "vst3/vst3strings.h"
#include "wdl/fpstate.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Not a number counts as 0, so nothing that is not one reaches a host as a normalised value.
double Clamp01(double v) { return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0; }

// Entry index of a two-entry list for a normalised value.
int ToggleIndex(double normalized)
{
  int idx = IParam::TruncToInt(2.0 * normalized);
  return idx < 0 ? 0 : (idx > 1 ? 1 : idx);
}

// Two rules read numbers from a host's text, and the editor's entry has a third
// (ParseLeadingNumber in IGraphics.cpp), because the texts differ:
//  - FirstNumber, for a range parameter's (or the preset's) text: hosts hand back
//    what they showed, with units and in their own locale ("Gain: -12,5 dB"), so
//    what comes before the number is skipped and a comma is a decimal point. Its
//    fraction adds digit by digit; NormalizedShowing compares such readings of
//    both the wanted and the shown text, so the bits it gives are kept as they are.
//  - WholeNumber, for an enumeration's entry: an index and nothing else, so that
//    "2.5" or "2 dB" is refused rather than read as entry 2.
// The first decimal number in a text, whatever the locale: characters before it
// are skipped and the first comma counts as the decimal point.
bool FirstNumber(const char* text, double* value)
{
  const char* p = text;
  auto startsNumber = [](const char* q) {
    if (*q == '+' || *q == '-') ++q;
    if (*q == '.' || *q == ',') ++q;
    return *q >= '0' && *q <= '9';
  };
  while (*p && !startsNumber(p)) ++p;
  if (!*p) return false;
  double sign = 1.0;
  if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1.0 : 1.0;
  double v = 0.0;
  while (*p >= '0' && *p <= '9') v = v * 10.0 + (*p++ - '0');
  if (*p == '.' || *p == ',')
  {
    ++p;
    double scale = 0.1;
    for (; *p >= '0' && *p <= '9'; ++p, scale *= 0.1) v += (*p - '0') * scale;
  }
  *value = sign * v;
  return true;
}

// A whole number and nothing else, blanks around it allowed.
bool WholeNumber(const char* text, int* value)
{
  while (*text == ' ') ++text;
  if (*text < '0' || *text > '9') return false;
  long v = 0;
  while (*text >= '0' && *text <= '9' && v < 1000000) v = v * 10 + (*text++ - '0');
  while (*text == ' ') ++text;
  if (*text) return false;
  *value = static_cast<int>(v);
  return true;
}

bool IsList(const IParam* p) { return p->Type() == IParam::kTypeBool || p->Type() == IParam::kTypeEnum; }

// The normalised value for a typed number of a range parameter, chosen so that its text reads
// back as the number's own text. The display truncates (or rounds to its precision) what the
// shape's power gives, so the plain normalisation of "2603" Hz may show "2602"; then the nearest
// normalised value on the far side of that edge of the display is taken, when it shows the text.
double NormalizedShowing(const IParam* p, double plain)
{
  const double clamped = plain < p->GetMin() ? p->GetMin() : (plain > p->GetMax() ? p->GetMax() : plain);
  const double n0 = p->GetNormalized(clamped);
  char wanted[IParam::kMaxTextLen], shown[IParam::kMaxTextLen];
  p->GetDisplayForHost(clamped, false, wanted, true);
  p->GetDisplayForHost(n0, true, shown, true);
  double wantedValue = 0.0, shownValue = 0.0;
  if (std::strcmp(wanted, shown) == 0 || !FirstNumber(wanted, &wantedValue) || !FirstNumber(shown, &shownValue))
    return n0;
  // The display grows with the normalised value: bisect down to the two neighbours at the edge
  // (a double interval halves to neighbours within its exponent range, 1100 steps).
  const bool up = shownValue < wantedValue;
  auto below = [&](double n) {
    p->GetDisplayForHost(n, true, shown, true);
    double v = 0.0;
    FirstNumber(shown, &v);
    return up ? v < wantedValue : v <= wantedValue;
  };
  double lo = up ? n0 : 0.0, hi = up ? 1.0 : n0;
  for (int i = 0; i < 1100; ++i)
  {
    const double mid = lo + 0.5 * (hi - lo);
    if (mid <= lo || mid >= hi) break;
    (below(mid) ? lo : hi) = mid;
  }
  const double candidate = up ? hi : lo;
  p->GetDisplayForHost(candidate, true, shown, true);
  return std::strcmp(wanted, shown) == 0 ? candidate : n0;
}

// Plain value of an enumeration as SetNormalized rounds it.
double EnumPlain(const IParam* p, double normalized)
{
  double v = p->GetNonNormalized(Clamp01(normalized));
  v = std::floor(v + 0.5);
  return v < p->GetMax() ? v : p->GetMax();
}

SpeakerArrangement ArrangementFor(int nChannels)
{
  switch (nChannels)
  {
    case 1: return SpeakerArr::kMono;
    case 2: return SpeakerArr::kStereo;
    case 3: return SpeakerArr::k30Music;
    case 4: return SpeakerArr::kAmbi1stOrderACN;
    case 5: return SpeakerArr::k50;
    case 6: return SpeakerArr::k51;
    default: return SpeakerArr::kEmpty;
  }
}
}  // namespace

IPlugVST3::IPlugVST3(IPlugInstanceInfo, int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int /*plugScChans*/)
  : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, vendorVersion, uniqueID, mfrID,
              latency, plugDoesMidi, plugDoesChunks, plugIsInst, kAPIVST3)
{
  mProcessSetup.processMode = kRealtime;
  mProcessSetup.symbolicSampleSize = kSample32;
  mProcessSetup.maxSamplesPerBlock = 1024;
  mProcessSetup.sampleRate = 44100.0;
  std::memset(&mProcessContext, 0, sizeof(mProcessContext));
  SetInputBusLabel(0, "Main Input");
  SetOutputBusLabel(0, "Output");
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj)
{
  if (obj && FUnknownPrivate::iidEqual(iid, IUnitInfo::iid))
  {
    addRef();
    *obj = static_cast<IUnitInfo*>(this);
    return kResultOk;
  }
  return SingleComponentEffect::queryInterface(iid, obj);
}

// ---- Lifecycle --------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
  WDL_FPStateGuard fpState;
  tresult result = SingleComponentEffect::initialize(context);
  if (result != kResultOk) return result;
  if (context)
  {
    IHostApplication* app = nullptr;
    if (context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) == kResultOk && app)
    {
      String128 name = {};
      if (app->getName(name) == kResultOk) copyUtf16ToUtf8(mHostName, sizeof(mHostName), name, 128);
      app->release();
    }
  }
  try
  {
    DeclareBuses();
    RegisterParameters();
  }
  catch (...)
  {
    // Nothing may leave the module as an exception.
    SingleComponentEffect::terminate();
    return kOutOfMemory;
  }
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::terminate()
{
  mViews.clear();
  return SingleComponentEffect::terminate();
}

void IPlugVST3::DeclareBuses()
{
  // Four stereo pairs, each its own bus, the way hosts route multi-output plug-ins.
  const WDL_String* inLabel = GetInputBusLabel(0);
  addAudioInput(inLabel ? inLabel->Get() : "Input", ArrangementFor(2), kMain, BusInfo::kDefaultActive);
  for (int pair = 0; pair < NOutChannels() / 2; ++pair)
  {
    const WDL_String* label = GetOutputBusLabel(pair);
    addAudioOutput(label ? label->Get() : "Output", ArrangementFor(2), pair == 0 ? kMain : kAux,
                   BusInfo::kDefaultActive);
  }
}

void IPlugVST3::RegisterParameters()
{
  parameters.addParameter(new Parameter("Preset", kPresetParam, "", 0.0, NPresets(), ParameterInfo::kIsProgramChange));
  auto* bypass = new StringListParameter(
    "Bypass", kBypassParam, "", ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass);
  bypass->appendString("off");
  bypass->appendString("on");
  parameters.addParameter(bypass);

  for (int i = 0; i < NParams(); ++i)
  {
    const IParam* p = GetParam(i);
    const ParamID id = static_cast<ParamID>(i);
    if (IsList(p))
    {
      auto* list = new StringListParameter(p->GetNameForHost(), id, p->GetLabelForHost(),
                                           ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
      if (p->GetNDisplayTexts() > 0)
        for (int t = 0; t < p->GetNDisplayTexts(); ++t) list->appendString(p->GetDisplayTextAtIdx(t));
      else
        // Enumerations show their bare numbers, one entry per value.
        for (int v = 0; v <= IParam::TruncToInt(p->GetMax()); ++v)
        {
          char text[16];
          std::snprintf(text, sizeof(text), "%d", v);
          list->appendString(text);
        }
      list->getInfo().defaultNormalizedValue = p->GetNormalized(p->GetDefault());
      parameters.addParameter(list);
    }
    else
    {
      ParameterInfo info = {};
      info.id = id;
      toString128(info.title, p->GetNameForHost());
      toString128(info.units, p->GetLabelForHost());
      info.stepCount = 0;
      info.defaultNormalizedValue = p->GetNormalized(p->GetDefault());
      info.unitId = kRootUnitId;
      info.flags = ParameterInfo::kCanAutomate;
      parameters.addParameter(new RangeParameter(info, p->GetMin(), p->GetMax()));
    }
  }
}

// ---- Component and processor ------------------------------------------------

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
  // No word to the host here: nothing changed behind its back, and a host that
  // activates from its process thread would re-read the values and drop its own edits.
  WDL_FPStateGuard fpState;
  OnActivate(state != 0);
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                 int32 numOuts)
{
  SetInputChannelConnections(0, NInChannels(), false);
  SetOutputChannelConnections(0, NOutChannels(), false);
  // A stereo input with one to four stereo outputs; anything else leaves the buses as they are.
  if (!inputs || !outputs || numIns != 1 || numOuts < 1 || numOuts > getBusCount(kAudio, kOutput)) return kResultFalse;
  if (inputs[0] != SpeakerArr::kStereo) return kResultFalse;
  for (int32 i = 0; i < numOuts; ++i)
    if (outputs[i] != SpeakerArr::kStereo) return kResultFalse;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
  WDL_FPStateGuard fpState;
  if (setup.symbolicSampleSize != kSample32 && setup.symbolicSampleSize != kSample64) return kResultFalse;
  if (!(setup.sampleRate >= 0.0) || std::isinf(setup.sampleRate) || setup.maxSamplesPerBlock < 0)
    return kInvalidArgument;
  const int blockSize = setup.maxSamplesPerBlock < kMaxBlockSize ? setup.maxSamplesPerBlock : kMaxBlockSize;
  if (!SetBlockSize(blockSize)) return kOutOfMemory;
  SetSampleRate(setup.sampleRate);
  SetHostBypassed(false);
  Reset();
  mProcessSetup = setup;
  return kResultOk;
}

template <class Sample>
void IPlugVST3::ProcessSlice(ProcessData& data, int offset, int nFrames)
{
  auto channels = [](AudioBusBuffers& bus) -> Sample** {
    if constexpr (sizeof(Sample) == sizeof(double))
      return bus.channelBuffers64;
    else
      return bus.channelBuffers32;
  };

  // Inputs: the first input bus, its channels in order.
  SetInputChannelConnections(0, NInChannels(), false);
  if (data.numInputs > 0 && data.inputs)
  {
    AudioBusBuffers& bus = data.inputs[0];
    int n = bus.numChannels < NInChannels() ? bus.numChannels : NInChannels();
    Sample** host = channels(bus);
    if (n > 0 && host)
    {
      Sample* slice[2] = {};
      for (int c = 0; c < n; ++c) slice[c] = host[c] ? host[c] + offset : nullptr;
      SetInputChannelConnections(0, n, true);
      AttachInputBuffers(0, n, slice, nFrames);
    }
  }

  // Outputs: each bus carries the next channels; an inactive bus gets none of them.
  SetOutputChannelConnections(0, NOutChannels(), false);
  const int nBuses = data.numOutputs < getBusCount(kAudio, kOutput) ? data.numOutputs : getBusCount(kAudio, kOutput);
  int first = 0;
  for (int b = 0; b < nBuses && data.outputs && first < NOutChannels(); ++b)
  {
    AudioBusBuffers& bus = data.outputs[b];
    int n = bus.numChannels;
    if (n < 0) n = 0;
    if (n > NOutChannels() - first) n = NOutChannels() - first;
    Sample** host = channels(bus);
    const AudioBus* declared = getAudioOutput(b);
    if (n > 0 && host && declared && declared->isActive())
    {
      Sample* slice[8] = {};
      for (int c = 0; c < n; ++c) slice[c] = host[c] ? host[c] + offset : nullptr;
      SetOutputChannelConnections(first, n, true);
      AttachOutputBuffers(first, n, slice);
    }
    first += n;
  }

  if (IsHostBypassed())
    PassThroughBuffers(Sample(0), nFrames);
  else
    ProcessBuffers(Sample(0), nFrames);
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
  // The block's own sample size says what its buffers hold, whatever the set-up said.
  const int32 sampleSize = data.symbolicSampleSize;
  if (sampleSize != kSample32 && sampleSize != kSample64) return kInvalidArgument;
  WDL_FPStateGuard fpState;
  WDL_MutexLock lock(&mMutex);
  ApplyBlockParameterChanges(data);
  if (data.processContext) mProcessContext = *data.processContext;
  if (data.numSamples < 0) return kResultOk;

  // Before any set-up there is no scratch for unconnected channels: the host hears silence.
  if (GetBlockSize() == 0)
  {
    for (int32 b = 0; data.outputs && b < data.numOutputs && b < getBusCount(kAudio, kOutput); ++b)
    {
      AudioBusBuffers& bus = data.outputs[b];
      for (int32 c = 0; c < bus.numChannels && c < NOutChannels(); ++c)
      {
        if (sampleSize == kSample64 && bus.channelBuffers64 && bus.channelBuffers64[c])
          std::memset(bus.channelBuffers64[c], 0, sizeof(double) * static_cast<size_t>(data.numSamples));
        else if (sampleSize == kSample32 && bus.channelBuffers32 && bus.channelBuffers32[c])
          std::memset(bus.channelBuffers32[c], 0, sizeof(float) * static_cast<size_t>(data.numSamples));
      }
    }
    return kResultOk;
  }

  // Blocks longer than the set-up promised run in slices the scratch can hold.
  int offset = 0;
  do {
    int n = data.numSamples - offset;
    if (n > GetBlockSize()) n = GetBlockSize();
    if (sampleSize == kSample64)
      ProcessSlice<double>(data, offset, n);
    else
      ProcessSlice<float>(data, offset, n);
    offset += n;
  } while (offset < data.numSamples);
  return kResultOk;
}

// [audio thread, lock held] Hosts that automate (Ardour among them) send values
// only with the blocks. Each queue's last point lands as setParamNormalized
// lands a value, before the block: the glides step per block, so splitting the
// block at the points would buy nothing. The editor follows on its own timer.
void IPlugVST3::ApplyBlockParameterChanges(ProcessData& data)
{
  IParameterChanges* changes = data.inputParameterChanges;
  if (!changes) return;
  int32 nQueues = changes->getParameterCount();
  // One queue per changed parameter is all a host sends; a count beyond this is
  // broken and reading on would be unbounded work on the audio thread.
  if (nQueues > kMaxBlockQueues) nQueues = kMaxBlockQueues;
  for (int32 q = 0; q < nQueues; ++q)
  {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (!queue) continue;
    const int32 nPoints = queue->getPointCount();
    int32 offset = 0;
    ParamValue value = 0.0;
    if (nPoints <= 0 || queue->getPoint(nPoints - 1, offset, value) != kResultOk || std::isnan(value)) continue;
    value = Clamp01(value);
    const ParamID id = queue->getParameterId();
    if (id == kBypassParam)
      SetHostBypassed(ToggleIndex(value) == 1);
    else if (PlugParam(id))
      SetParameterFromAudioBlock(static_cast<int>(id), value);
    // "Preset" and identifiers of no parameter: nothing to do, as in setParamNormalized.
  }
}

// ---- Parameters -------------------------------------------------------------

IParam* IPlugVST3::PlugParam(ParamID id) const
{
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
  WDL_FPStateGuard fpState;
  if (std::isnan(value)) return kInvalidArgument;
  value = Clamp01(value);
  if (id == kBypassParam)
  {
    WDL_MutexLock lock(&mMutex);
    SetHostBypassed(ToggleIndex(value) == 1);
    return kResultOk;
  }
  IParam* param = PlugParam(id);
  if (!param) return kResultFalse;
  param->SetNormalized(value);
  if (IGraphics* graphics = GetGUI()) graphics->SetParameterFromPlug(static_cast<int>(id), value, true);
  OnParamChange(static_cast<int>(id));
  OnParamChangeUI(static_cast<int>(id));
  return kResultOk;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id)
{
  WDL_FPStateGuard fpState;
  if (id == kBypassParam) return IsHostBypassed() ? 1.0 : 0.0;
  const IParam* param = PlugParam(id);
  return param ? param->GetNormalized() : 0.0;
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue value)
{
  WDL_FPStateGuard fpState;
  if (id == kBypassParam) return ToggleIndex(value);
  if (id == kPresetParam) return Clamp01(value) * PresetSteps();
  const IParam* param = PlugParam(id);
  if (!param) return value;
  switch (param->Type())
  {
    case IParam::kTypeBool: return ToggleIndex(value);
    case IParam::kTypeEnum: return EnumPlain(param, value);
    default: return param->GetNonNormalized(Clamp01(value));
  }
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plain)
{
  WDL_FPStateGuard fpState;
  // A plain value that is not a number has no nearest value: it gives the default.
  if (std::isnan(plain))
  {
    const Parameter* declared = getParameterObject(id);
    return declared ? declared->getInfo().defaultNormalizedValue : 0.0;
  }
  if (id == kBypassParam) return Clamp01(plain);  // the entry index, like the plug-in's own switches
  if (id == kPresetParam) return PresetNormalized(plain);
  const IParam* param = PlugParam(id);
  return param ? param->GetNormalized(plain) : Clamp01(plain);
}

double IPlugVST3::PresetSteps() const
{
  const Parameter* preset = getParameterObject(kPresetParam);
  return preset ? preset->getInfo().stepCount : 0.0;
}

double IPlugVST3::PresetNormalized(double plain) const
{
  const double steps = PresetSteps();
  return steps > 0.0 ? Clamp01(plain / steps) : 0.0;
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue value, String128 string)
{
  WDL_FPStateGuard fpState;
  if (!string || std::isnan(value)) return kInvalidArgument;
  value = Clamp01(value);
  char text[IParam::kMaxTextLen];
  if (id == kBypassParam)
    std::snprintf(text, sizeof(text), "%s", ToggleIndex(value) ? "on" : "off");
  else if (const IParam* param = PlugParam(id))
  {
    if (param->Type() == IParam::kTypeEnum)
      param->GetDisplayForHost(EnumPlain(param, value), false, text, true);
    else
      param->GetDisplayForHost(value, true, text, true);
  }
  else
    return kResultFalse;
  toString128(string, text);
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& value)
{
  WDL_FPStateGuard fpState;
  if (!string) return kInvalidArgument;
  char text[129];
  copyUtf16ToUtf8(text, sizeof(text), string, 128);

  const IParam* param = id == kBypassParam || id == kPresetParam ? nullptr : PlugParam(id);
  if (id == kBypassParam || (param && param->Type() == IParam::kTypeBool))
  {
    if (std::strcmp(text, "off") == 0)
      value = 0.0;
    else if (std::strcmp(text, "on") == 0)
      value = 1.0;
    else
      return kResultFalse;
    return kResultOk;
  }
  double number = 0.0;
  if (id == kPresetParam)
  {
    if (!FirstNumber(text, &number)) return kResultFalse;
    value = PresetNormalized(number);
    return kResultOk;
  }
  if (!param) return kResultFalse;
  if (param->Type() == IParam::kTypeEnum)
  {
    int entry = 0;
    if (!WholeNumber(text, &entry) || entry > IParam::TruncToInt(param->GetMax())) return kResultFalse;
    value = param->GetNormalized(entry);
    return kResultOk;
  }
  if (!FirstNumber(text, &number)) return kResultFalse;
  value = NormalizedShowing(param, number);
  return kResultOk;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0 || !GetGUI()) return nullptr;
  return new (std::nothrow) IPlugVST3View(this);
}

// ---- State -------------------------------------------------------------------

tresult IPlugVST3::getEditorState(IBStream* state) { return WriteState(state); }

tresult IPlugVST3::setEditorState(IBStream* state) { return ReadState(state, false); }

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream* state) { return ReadState(state, true); }

tresult IPlugVST3::WriteState(IBStream* state)
{
  WDL_FPStateGuard fpState;
  if (!state) return kInvalidArgument;
  WDL_MutexLock lock(&mMutex);
  ByteChunk chunk;
  if (!SerializeState(&chunk)) return kResultFalse;
  int32 bypass = IsHostBypassed() ? 1 : 0;
  // A host saving to a full disk must hear of it: a write counts only when it took every byte.
  auto wroteAll = [state](void* bytes, int32 size) {
    int32 written = 0;
    return state->write(bytes, size, &written) == kResultOk && written == size;
  };
  if (!wroteAll(chunk.GetBytes(), chunk.Size()) || !wroteAll(&bypass, sizeof(bypass))) return kResultFalse;
  return kResultOk;
}

tresult IPlugVST3::ReadState(IBStream* state, bool emptyIsState)
{
  WDL_FPStateGuard fpState;
  if (!state) return kInvalidArgument;
  tresult result = kResultFalse;
  bool applied = false;
  {
    WDL_MutexLock lock(&mMutex);
    ByteChunk current, incoming;
    if (!SerializeState(&current) || !SerializeState(&incoming)) return kResultFalse;
    // Only the bytes the stream says it delivered count, whatever it answers or leaves in the buffer;
    // the rest keeps the current values.
    const int32 size = current.Size();
    int32 delivered = 0;
    const tresult read = state->read(incoming.GetBytes(), size, &delivered);
    delivered = delivered < 0 ? 0 : (delivered > size ? size : delivered);
    std::memcpy(incoming.GetBytes() + delivered, current.GetBytes() + delivered, static_cast<size_t>(size - delivered));
    if (delivered == 0 && read == kResultOk && emptyIsState) return kResultOk;
    if (delivered > 0)
    {
      UnserializeState(&incoming, 0);
      applied = true;
    }
    // The flag only from a stream that delivered everything before it, and all four of its bytes.
    if (read == kResultOk && delivered == size)
    {
      int32 bypass = 0, got = 0;
      if (state->read(&bypass, sizeof(bypass), &got) == kResultOk && got == static_cast<int32>(sizeof(bypass)))
      {
        SetHostBypassed(bypass != 0);
        result = kResultOk;
      }
    }
    if (applied) RedrawParamControls();
  }
  // Hosts that keep their own copy of the values read them again.
  if (applied) TellHostValuesChanged();
  return result;
}

tresult PLUGIN_API IPlugVST3::setComponentHandler(IComponentHandler* handler)
{
  tresult result = SingleComponentEffect::setComponentHandler(handler);
  // A host that learns values only from the component's state (which is empty) starts from the real ones.
  TellHostValuesChanged();
  return result;
}

void IPlugVST3::TellHostValuesChanged()
{
  if (IComponentHandler* handler = getComponentHandler()) handler->restartComponent(kParamValuesChanged);
}

// ---- Units and programs --------------------------------------------------------

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
  if (unitIndex != 0) return kResultFalse;
  info.id = kRootUnitId;
  info.parentUnitId = kNoParentUnitId;
  toString128(info.name, "Root Unit");
  info.programListId = kNoProgramListId;
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
  if (listIndex != 0) return kResultFalse;
  info.id = static_cast<ProgramListID>(kPresetParam);
  toString128(info.name, "Factory Presets");
  info.programCount = NPresets();
  return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex, String128 name)
{
  if (listId != static_cast<ProgramListID>(kPresetParam)) return kResultFalse;
  if (!name) return kInvalidArgument;
  const IPreset* preset = GetPreset(programIndex);
  toString128(name, preset ? preset->mName : "");
  return kResultOk;
}

// ---- The editor edit road --------------------------------------------------------

void IPlugVST3::AddView(IPlugView* view) { mViews.push_back(view); }

void IPlugVST3::RemoveView(IPlugView* view)
{
  for (size_t i = 0; i < mViews.size(); ++i)
    if (mViews[i] == view)
    {
      mViews.erase(mViews.begin() + static_cast<long>(i));
      return;
    }
}

void IPlugVST3::BeginInformHostOfParamChange(int paramIdx) { beginEdit(static_cast<ParamID>(paramIdx)); }

void IPlugVST3::InformHostOfParamChange(int paramIdx, double normalizedValue)
{
  performEdit(static_cast<ParamID>(paramIdx), normalizedValue);
}

void IPlugVST3::EndInformHostOfParamChange(int paramIdx) { endEdit(static_cast<ParamID>(paramIdx)); }

void IPlugVST3::PopupHostContextMenuForParam(int paramIdx, int x, int y)
{
  IComponentHandler* handler = getComponentHandler();
  if (!handler || mViews.empty()) return;
  IComponentHandler3* handler3 = nullptr;
  if (handler->queryInterface(IComponentHandler3::iid, reinterpret_cast<void**>(&handler3)) != kResultOk || !handler3)
    return;
  const ParamID id = static_cast<ParamID>(paramIdx);
  if (IContextMenu* menu = handler3->createContextMenu(mViews.front(), &id))
  {
    menu->popup(x, y);
    menu->release();
  }
  handler3->release();
}
