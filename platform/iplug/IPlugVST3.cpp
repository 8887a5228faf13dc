#include "iplug/IPlugVST3.h"

#include "iplug/IGraphics.h"
#include "iplug/IPlugVST3View.h"
#include "vst3/vst3strings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Entry index of a two-entry list for a normalised value.
int ToggleIndex(double normalized)
{
  int idx = IParam::TruncToInt(2.0 * normalized);
  return idx < 0 ? 0 : (idx > 1 ? 1 : idx);
}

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
    case 3: return 0x103;
    case 4: return 0xF00000;
    case 5: return 0x37;
    case 6: return 0x3F;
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
  tresult result = SingleComponentEffect::initialize(context);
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
  if (result != kResultOk) return result;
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
  auto* bypass = new StringListParameter("Bypass", kBypassParam, "",
                                         ParameterInfo::kCanAutomate | ParameterInfo::kIsList |
                                           ParameterInfo::kIsBypass);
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
  OnActivate(state != 0);
  // Hosts that keep their own copy of the values have made it by now.
  if (state) TellHostValuesChanged();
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
  WDL_MutexLock lock(&mMutex);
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
  do
  {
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

// ---- Parameters -------------------------------------------------------------

IParam* IPlugVST3::PlugParam(ParamID id) const
{
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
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
  return kResultOk;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id)
{
  if (id == kBypassParam) return IsHostBypassed() ? 1.0 : 0.0;
  const IParam* param = PlugParam(id);
  return param ? param->GetNormalized() : 0.0;
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue value)
{
  if (id == kBypassParam) return ToggleIndex(value);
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
  const IParam* param = id == kBypassParam ? nullptr : PlugParam(id);
  return param ? param->GetNormalized(plain) : plain;
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue value, String128 string)
{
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
  if (!string) return kInvalidArgument;
  char text[129];
  copyUtf16ToUtf8(text, sizeof(text), string, 128);

  const IParam* param = id == kBypassParam || id == kPresetParam ? nullptr : PlugParam(id);
  if (id == kBypassParam || (param && param->Type() == IParam::kTypeBool))
  {
    if (std::strcmp(text, "off") == 0) value = 0.0;
    else if (std::strcmp(text, "on") == 0) value = 1.0;
    else return kResultFalse;
    return kResultOk;
  }
  double number = 0.0;
  if (id == kPresetParam)
  {
    if (!FirstNumber(text, &number)) return kResultFalse;
    value = number;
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
  value = param->GetNormalized(number);
  return kResultOk;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
  if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0 || !GetGUI()) return nullptr;
  return new (std::nothrow) IPlugVST3View(this);
}

// ---- State -------------------------------------------------------------------

tresult IPlugVST3::getEditorState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  WDL_MutexLock lock(&mMutex);
  ByteChunk chunk;
  if (!SerializeState(&chunk)) return kResultFalse;
  state->write(chunk.GetBytes(), chunk.Size(), nullptr);
  int32 bypass = IsHostBypassed() ? 1 : 0;
  state->write(&bypass, sizeof(bypass), nullptr);
  return kResultOk;
}

tresult IPlugVST3::setEditorState(IBStream* state)
{
  if (!state) return kInvalidArgument;
  tresult result = kResultOk;
  {
    WDL_MutexLock lock(&mMutex);
    // What the stream does not deliver keeps the current values.
    ByteChunk chunk;
    if (!SerializeState(&chunk)) return kResultFalse;
    state->read(chunk.GetBytes(), chunk.Size(), nullptr);
    UnserializeState(&chunk, 0);
    int32 bypass = 0;
    if (state->read(&bypass, sizeof(bypass), nullptr) != kResultOk)
      result = kResultFalse;
    else
    {
      SetHostBypassed(bypass != 0);
      RedrawParamControls();
    }
  }
  // The values have changed either way; hosts that keep their own copy read them again.
  TellHostValuesChanged();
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
