/*
 * Implements the default answers of the combined component, processor and controller object. Its
 * state consists of a parameter container, one list of audio buses per direction, the last process
 * set-up and the references held on the host. Bus calls find their list through audioBusList, and
 * most parameter calls look up a Parameter by id, so an unknown direction, index or id ends in a
 * null check. Buses and parameters belong between initialize and terminate, because terminate
 * empties both.
 */
#include "vst3/singlecomponenteffect.h"

#include "vst3/vst3strings.h"

namespace Steinberg
{
namespace Vst
{
// The braces fill ProcessSetup by position, so they depend on the order of its fields. Each list
// is tagged with the direction under which audioBusList returns it.
SingleComponentEffect::SingleComponentEffect()
  : processSetup{kRealtime, kSample32, 1024, 44100.0}, audioInputs(kAudio, kInput), audioOutputs(kAudio, kOutput)
{
}

SingleComponentEffect::~SingleComponentEffect()
{
  // After terminate these pointers are already null, so nothing is released twice.
  releaseComponentHandler();
  if (hostContext) hostContext->release();
}

// ---- FUnknown ----

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID iid, void** obj)
{
  // Past this check *obj is cleared first, so a caller that ignores the result code still reads
  // null after a failure.
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!iid) return kNoInterface;

  using FUnknownPrivate::iidEqual;
  // Each branch below casts to the exact interface before the type is lost in void*. With several
  // bases, every interface has its own address inside the object, and a plain this would lead the
  // caller to the wrong vtable.
  void* found = nullptr;
  // FUnknown is reachable through several bases, so a direct cast would be ambiguous. Going
  // through FObject also gives the same pointer on each query, which lets callers compare
  // identities. IPluginBase, shared by component and controller, is likewise always taken from the
  // IComponent side.
  if (iidEqual(iid, FUnknown::iid) || iidEqual(iid, IDependent::iid) || iidEqual(iid, FObject::iid))
    found = static_cast<IDependent*>(static_cast<FObject*>(this));
  else if (iidEqual(iid, IPluginBase::iid))
    found = static_cast<IPluginBase*>(static_cast<IComponent*>(this));
  else if (iidEqual(iid, IComponent::iid))
    found = static_cast<IComponent*>(this);
  else if (iidEqual(iid, IAudioProcessor::iid))
    found = static_cast<IAudioProcessor*>(this);
  else if (iidEqual(iid, IEditController::iid))
    found = static_cast<IEditController*>(this);
  else if (iidEqual(iid, IEditController2::iid))
    found = static_cast<IEditController2*>(this);

  if (!found) return kNoInterface;
  // The caller receives its own reference and has to release it.
  addRef();
  *obj = found;
  return kResultOk;
}

// One override fills the addRef slot of every base. The FObject:: qualifier is needed, as an
// unqualified call would call this method again without end.
uint32 PLUGIN_API SingleComponentEffect::addRef() { return FObject::addRef(); }

uint32 PLUGIN_API SingleComponentEffect::release() { return FObject::release(); }

// ---- IPluginBase ----

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
  // Once per terminate, with or without a context: a second call would declare everything twice.
  if (initialized) return kResultFalse;
  // A separate flag is needed because hostContext stays null after a call without a context and so
  // cannot show that initialize has run.
  initialized = true;
  hostContext = context;
  if (hostContext) hostContext->addRef();
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
  // Pointers obtained from addParameter, addAudioInput or addAudioOutput should not be used after
  // this, since their containers are emptied here.
  parameters.removeAll();
  removeAudioBusses();
  releaseComponentHandler();
  if (hostContext)
  {
    hostContext->release();
    // Cleared so that neither the destructor nor a second terminate releases the context again.
    hostContext = nullptr;
  }
  // Lets the object be initialized again.
  initialized = false;
  return kResultOk;
}

// ---- IComponent ----

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) { return kNotImplemented; }

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
  if (type != kAudio) return 0;
  const BusList* list = audioBusList(dir);
  // An unknown direction counts as having no buses.
  return list ? list->count() : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
  if (type != kAudio) return kResultFalse;
  const BusList* list = audioBusList(dir);
  const Bus* found = list ? list->at(index) : nullptr;
  // Covers both an unknown direction and a missing index; the caller's struct is left untouched.
  if (!found) return kResultFalse;
  bus.mediaType = type;
  bus.direction = dir;
  found->getInfo(bus);
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
  if (type != kAudio) return kResultFalse;
  BusList* list = audioBusList(dir);
  Bus* found = list ? list->at(index) : nullptr;
  if (!found) return kResultFalse;
  // Any non-zero TBool means active.
  found->setActive(state != 0);
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) { return kResultOk; }

tresult SingleComponentEffect::componentGetState(IBStream*) { return kNotImplemented; }

tresult SingleComponentEffect::componentSetState(IBStream*) { return kNotImplemented; }

// ---- IAudioProcessor ----

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32)
{
  // Turns down every proposal, so the buses keep the arrangements they were added with;
  // getBusArrangement reports those.
  return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
  const AudioBus* bus = getAudioBus(dir, index);
  if (!bus) return kResultFalse;
  arr = bus->getArrangement();
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
  return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
  // Copied by value, so the caller's struct need not outlive the call.
  processSetup = setup;
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) { return kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) { return kNotImplemented; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return kNoTail; }

// ---- IEditController ----

tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream*) { return kNotImplemented; }

tresult SingleComponentEffect::getEditorState(IBStream*) { return kNotImplemented; }

tresult SingleComponentEffect::setEditorState(IBStream*) { return kNotImplemented; }

int32 PLUGIN_API SingleComponentEffect::getParameterCount() { return parameters.getParameterCount(); }

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
  // Takes a position in the list, not a ParamID as the calls below do.
  const Parameter* parameter = parameters.getParameterByIndex(paramIndex);
  if (!parameter) return kResultFalse;
  info = parameter->getInfo();
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                String128 string)
{
  const Parameter* parameter = parameters.getParameter(id);
  // String128 is only a pointer here, so it can be null.
  if (!parameter || !string) return kResultFalse;
  parameter->toString(valueNormalized, string);
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
  const Parameter* parameter = parameters.getParameter(id);
  if (!parameter || !string) return kResultFalse;
  return parameter->fromString(string, valueNormalized) ? kResultOk : kResultFalse;
}

ParamValue PLUGIN_API SingleComponentEffect::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
  const Parameter* parameter = parameters.getParameter(id);
  // The return type has no room for an error, so an unknown id hands the input back: 0.25 stays
  // 0.25.
  return parameter ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API SingleComponentEffect::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
  const Parameter* parameter = parameters.getParameter(id);
  return parameter ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API SingleComponentEffect::getParamNormalized(ParamID id)
{
  const Parameter* parameter = parameters.getParameter(id);
  // 0 is also a valid value; use getParameterObject to tell a missing parameter from one at 0.
  return parameter ? parameter->getNormalized() : 0.;
}

tresult PLUGIN_API SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value)
{
  Parameter* parameter = parameters.getParameter(id);
  if (!parameter) return kResultFalse;
  // Only updates the stored parameter. The component handler is not called, so a value coming from
  // the host is not reported back to it as an edit.
  parameter->setNormalized(value);
  return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(IComponentHandler* handler)
{
  // Take the new references before dropping the old ones, so handing over the
  // same handler again never lets it reach zero in between.
  IComponentHandler2* handler2 = nullptr;
  // A null handler skips this block, and the call then just drops the old one.
  if (handler)
  {
    handler->addRef();
    void* queried = nullptr;
    // A successful query brings a reference of its own, so handler and handler2 are released
    // separately even if they are the same object. Without IComponentHandler2, handler2 stays
    // null.
    if (handler->queryInterface(IComponentHandler2::iid, &queried) == kResultOk)
      handler2 = static_cast<IComponentHandler2*>(queried);
  }
  releaseComponentHandler();
  componentHandler = handler;
  componentHandler2 = handler2;
  return kResultOk;
}

IPlugView* PLUGIN_API SingleComponentEffect::createView(FIDString) { return nullptr; }

// ---- IEditController2 ----

tresult PLUGIN_API SingleComponentEffect::setKnobMode(KnobMode) { return kResultOk; }

tresult PLUGIN_API SingleComponentEffect::openHelp(TBool) { return kResultFalse; }

tresult PLUGIN_API SingleComponentEffect::openAboutBox(TBool) { return kResultFalse; }

// ---- Edits towards the host ----

tresult SingleComponentEffect::beginEdit(ParamID id)
{
  // The host expects beginEdit, then any number of performEdit calls, then endEdit for the same
  // id, so that it can treat them as one gesture.
  return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized)
{
  return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id)
{
  return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

// ---- Buses ----

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  // The downcast holds because the object passed to add is created as an AudioBus right here.
  return static_cast<AudioBus*>(audioInputs.add(new AudioBus(name, busType, flags, arr)));
}

AudioBus* SingleComponentEffect::addAudioInput(const char8* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  String128 wide;
  toString128(wide, name);
  // The TChar buffer selects the other overload, so this does not call itself. The buffer ends
  // with this function, so a bus must not keep a pointer to it.
  return addAudioInput(wide, arr, busType, flags);
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  return static_cast<AudioBus*>(audioOutputs.add(new AudioBus(name, busType, flags, arr)));
}

AudioBus* SingleComponentEffect::addAudioOutput(const char8* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
  String128 wide;
  toString128(wide, name);
  return addAudioOutput(wide, arr, busType, flags);
}

bool SingleComponentEffect::removeAudioBus(BusDirection dir, int32 index)
{
  BusList* list = audioBusList(dir);
  return list && list->remove(index);
}

void SingleComponentEffect::removeAudioBusses()
{
  audioInputs.clear();
  audioOutputs.clear();
}

int32 SingleComponentEffect::getAudioBusCount(BusDirection dir) const
{
  const BusList* list = audioBusList(dir);
  return list ? list->count() : 0;
}

AudioBus* SingleComponentEffect::getAudioBus(BusDirection dir, int32 index) const
{
  // The audio lists hold nothing but AudioBus records (see addAudioInput/Output).
  const BusList* list = audioBusList(dir);
  // The method is const, but the bus it returns can be modified.
  return list ? static_cast<AudioBus*>(list->at(index)) : nullptr;
}

BusList* SingleComponentEffect::audioBusList(BusDirection dir)
{
  // dir is a plain int32 from the host: 0 gives the inputs, 1 the outputs, and 2 or -1 gives null,
  // which callers must check.
  return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
}

const BusList* SingleComponentEffect::audioBusList(BusDirection dir) const
{
  // Must keep the same mapping as the non-const version above.
  return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
}

void SingleComponentEffect::releaseComponentHandler()
{
  // Each pointer holds one reference, so each is released once. Both are then cleared, which makes
  // a repeated call do nothing; setComponentHandler, terminate and the destructor all come through
  // here.
  if (componentHandler2) componentHandler2->release();
  if (componentHandler) componentHandler->release();
  componentHandler2 = nullptr;
  componentHandler = nullptr;
}
}  // namespace Vst
}  // namespace Steinberg
