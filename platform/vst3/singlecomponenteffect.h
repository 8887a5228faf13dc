#pragma once
// One reference-counted object that is component, audio processor and edit
// controller at once. A derived adapter overrides the calls it answers
// itself; everything here is a sound default.
//
// IComponent and IEditController both declare getState/setState with the
// same signature, so one override would fill both vtables. Each branch
// therefore reaches its own slots through a small intermediate class:
// component state -> componentGetState/componentSetState (not implemented),
// controller state -> getEditorState/setEditorState. A derived class must
// not declare getState/setState itself (the slots are final).
// initialize and terminate are shared by both branches.
//
// A derived class that answers further interfaces (IUnitInfo) overrides
// queryInterface, answers those first and then calls this class's, and
// forwards addRef/release here so every branch shares one count.
//
// All calls are [main thread] except process [audio thread] and
// addRef/release [any thread].

#include "vst3/vst3buses.h"
#include "vst3/abi/vst3component.h"
#include "vst3/abi/vst3controller.h"
#include "vst3/vst3fobject.h"
#include "vst3/abi/vst3host.h"
#include "vst3/vst3parameters.h"
#include "vst3/abi/vst3processor.h"
#include "vst3/abi/vst3view.h"

namespace Steinberg
{
namespace Vst
{
// IComponent with its state slots (12, 13) routed to their own hooks.
class ComponentStateSlots : public IComponent
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return componentSetState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return componentGetState(state); }

protected:
  virtual tresult componentSetState(IBStream* state) = 0;
  virtual tresult componentGetState(IBStream* state) = 0;
};

// IEditController with its state slots (6, 7) routed to their own hooks.
class ControllerStateSlots : public IEditController
{
public:
  tresult PLUGIN_API setState(IBStream* state) final { return controllerSetState(state); }
  tresult PLUGIN_API getState(IBStream* state) final { return controllerGetState(state); }

protected:
  virtual tresult controllerSetState(IBStream* state) = 0;
  virtual tresult controllerGetState(IBStream* state) = 0;
};

class SingleComponentEffect : public FObject,
                              public ComponentStateSlots,
                              public IAudioProcessor,
                              public ControllerStateSlots,
                              public IEditController2
{
public:
  SingleComponentEffect();
  // Drops whatever host references are still held (a release without terminate).
  ~SingleComponentEffect() override;

  // ---- FUnknown: one count for every branch, 1 at construction ----
  // Answers FUnknown, IDependent, FObject, IPluginBase, IComponent,
  // IAudioProcessor, IEditController, IEditController2; nothing else
  // (IConnectionPoint included: there is no second object to connect).
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;

  // ---- IPluginBase, shared by component and controller ----
  // kResultFalse from the second call until terminate, whatever the first
  // call's context (null included); otherwise keeps the context (with a
  // reference) and answers kResultOk.
  tresult PLUGIN_API initialize(FUnknown* context) override;
  // Removes every parameter and bus, releases the component handler and
  // the host context; kResultOk.
  tresult PLUGIN_API terminate() override;

  // ---- IComponent ----
  tresult PLUGIN_API getControllerClassId(TUID classId) override;           // kNotImplemented
  tresult PLUGIN_API setIoMode(IoMode mode) override;                       // kNotImplemented
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;  // audio only; events 0
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
  tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;  // kNotImplemented
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
  tresult PLUGIN_API setActive(TBool state) override;  // kResultOk

  // ---- IAudioProcessor ----
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) override;  // kResultFalse
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;  // 32-bit only
  uint32 PLUGIN_API getLatencySamples() override;                              // 0
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;            // keeps it in processSetup
  tresult PLUGIN_API setProcessing(TBool state) override;                      // kNotImplemented
  tresult PLUGIN_API process(ProcessData& data) override;                      // kNotImplemented
  uint32 PLUGIN_API getTailSamples() override;                                 // kNoTail

  // ---- IEditController (getState/setState: see getEditorState below) ----
  tresult PLUGIN_API setComponentState(IBStream* state) override;  // kNotImplemented
  int32 PLUGIN_API getParameterCount() override;
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
  // The parameter's conversions; an unknown id gives kResultFalse, or the
  // value unchanged, or 0 for getParamNormalized.
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
  tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
  ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
  // Keeps the handler with a reference, releases the previous one, and keeps
  // its IComponentHandler2 if it has one; kResultOk.
  tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
  IPlugView* PLUGIN_API createView(FIDString name) override;  // null

  // ---- IEditController2 ----
  tresult PLUGIN_API setKnobMode(KnobMode mode) override;     // kResultOk
  tresult PLUGIN_API openHelp(TBool onlyCheck) override;      // kResultFalse
  tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;  // kResultFalse

  // ---- For the derived class ----
  FUnknown* getHostContext() const { return hostContext; }
  IComponentHandler* getComponentHandler() const { return componentHandler; }

  // Forward to the component handler; kResultFalse without one.
  virtual tresult beginEdit(ParamID id);
  virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
  virtual tresult endEdit(ParamID id);

  // Buses start inactive. Names are cut to 127 UTF-16 units.
  AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioInput(const char8* name, SpeakerArrangement arr, BusType busType = kMain,
                          int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  AudioBus* addAudioOutput(const char8* name, SpeakerArrangement arr, BusType busType = kMain,
                           int32 flags = BusInfo::kDefaultActive);
  bool removeAudioBus(BusDirection dir, int32 index);  // false for a missing bus
  void removeAudioBusses();                            // both directions
  int32 getAudioBusCount(BusDirection dir) const;
  AudioBus* getAudioBus(BusDirection dir, int32 index) const;  // null for a missing bus
  AudioBus* getAudioInput(int32 index) const { return getAudioBus(kInput, index); }
  AudioBus* getAudioOutput(int32 index) const { return getAudioBus(kOutput, index); }

  // The host's parameter list, in registration order; takes ownership.
  Parameter* addParameter(Parameter* parameter) { return parameters.addParameter(parameter); }
  Parameter* addParameter(const ParameterInfo& info) { return parameters.addParameter(info); }
  Parameter* getParameterObject(ParamID id) const { return parameters.getParameter(id); }
  ParameterContainer& getParameters() { return parameters; }

protected:
  // The controller's state, i.e. the instance's saved state; kNotImplemented here.
  virtual tresult getEditorState(IBStream* state);
  virtual tresult setEditorState(IBStream* state);

  // The component's own state; kNotImplemented.
  tresult componentGetState(IBStream* state) override;
  tresult componentSetState(IBStream* state) override;
  tresult controllerGetState(IBStream* state) override { return getEditorState(state); }
  tresult controllerSetState(IBStream* state) override { return setEditorState(state); }

  ParameterContainer parameters;
  // Last set-up given to setupProcessing: real-time, 32-bit, 1024, 44100 before that.
  ProcessSetup processSetup;

private:
  BusList* audioBusList(BusDirection dir);
  const BusList* audioBusList(BusDirection dir) const;
  void releaseComponentHandler();

  BusList audioInputs;
  BusList audioOutputs;
  FUnknown* hostContext = nullptr;
  bool initialized = false;
  IComponentHandler* componentHandler = nullptr;
  IComponentHandler2* componentHandler2 = nullptr;
};
}  // namespace Vst
}  // namespace Steinberg
