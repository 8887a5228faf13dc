#pragma once
// The framework's VST 3 adapter: one reference-counted object that is the
// host's component, audio processor, edit controller and unit information.
//
// Threads: process() runs on the host's audio thread and holds the instance
// lock for the whole block; it applies the parameter values that come with the
// block and touches nothing of the editor. Every other call comes from the
// host's main thread; setupProcessing, setBusArrangements, initialize and
// terminate come only while the host keeps process() away. The host hears
// restartComponent(kParamValuesChanged) only from main-thread calls that change
// values without its own edits: a restore (setState) and a new component handler.
//
// Every call that computes (process, parameters, conversions, state, set-up)
// holds a WDL_FPStateGuard first: the host's floating-point state never reaches
// the results.

#include "iplug/IPlugBase.h"
#include "vst3/singlecomponenteffect.h"

class IPlugVST3View;

class IPlugVST3 : public IPlugBase, public Steinberg::Vst::IUnitInfo, public Steinberg::Vst::SingleComponentEffect
{
public:
  // Identifiers of the host-side parameters.
  static constexpr Steinberg::Vst::ParamID kBypassParam = 0x62706173;  // 'bpas'
  static constexpr Steinberg::Vst::ParamID kPresetParam = 0x70727374;  // 'prst'
  // Scratch beyond this many samples per block is not taken; longer blocks run in slices.
  static constexpr int kMaxBlockSize = 1 << 16;
  // Parameter queues read from one block, at most.
  static constexpr Steinberg::int32 kMaxBlockQueues = 1024;

  IPlugVST3(IPlugInstanceInfo instanceInfo, int nParams, const char* channelIOStr, int nPresets, const char* effectName,
            const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency,
            bool plugDoesMidi, bool plugDoesChunks, bool plugIsInst, int plugScChans);
  ~IPlugVST3() override;

  // ---- FUnknown ----------------------------------------------------------
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
  Steinberg::uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

  // ---- IPluginBase ---------------------------------------------------------
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // ---- IComponent ----------------------------------------------------------
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

  // ---- IAudioProcessor -----------------------------------------------------
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override { return 0; }
  Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

  // ---- IEditController -----------------------------------------------------
  // Every normalised value these give a host lies within 0..1, for every id: values beyond a range
  // take its nearest end (infinities included) and a plain value that is not a number gives the
  // parameter's default. normalizedParamToPlain takes a normalised value that is not a number as 0;
  // getParamStringByValue and setParamNormalized refuse it.
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                                                      Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::TChar* string,
                                                      Steinberg::Vst::ParamValue& value) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue value) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plain) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;

  // The edit controller's state: the instance's whole saved state.
  Steinberg::tresult getEditorState(Steinberg::IBStream* state) override;
  Steinberg::tresult setEditorState(Steinberg::IBStream* state) override;
  // The component's state is the same 124 bytes, so a host that takes its parameter values from
  // the component's state alone (JUCE's, at load and after every restore) reads the real ones at
  // once. An empty component state, as earlier versions saved it, changes nothing and answers
  // kResultOk: the host restores it as a complete state, and the controller's state follows.
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;

  // ---- IUnitInfo -----------------------------------------------------------
  Steinberg::int32 PLUGIN_API getUnitCount() override { return 1; }
  Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
  Steinberg::int32 PLUGIN_API getProgramListCount() override { return 0; }
  Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                   Steinberg::Vst::ProgramListInfo& info) override;
  Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                               Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::Vst::CString,
                                               Steinberg::Vst::String128) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, Steinberg::int32) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, Steinberg::int32, Steinberg::int16,
                                                    Steinberg::Vst::String128) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return 0; }
  Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, Steinberg::int32,
                                             Steinberg::int32, Steinberg::Vst::UnitID&) override
  {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32, Steinberg::int32, Steinberg::IBStream*) override
  {
    return Steinberg::kNotImplemented;
  }

  // ---- The editor edit road (IPlugBase) --------------------------------------
  void PopupHostContextMenuForParam(int paramIdx, int x, int y) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

  // [main thread] The views created for the name "editor"; the first one hosts the context menu.
  void AddView(Steinberg::IPlugView* view);
  void RemoveView(Steinberg::IPlugView* view);

protected:
  Steinberg::tresult componentGetState(Steinberg::IBStream* state) override { return WriteState(state); }
  Steinberg::tresult componentSetState(Steinberg::IBStream* state) override { return ReadState(state, true); }

private:
  void DeclareBuses();
  void RegisterParameters();
  IParam* PlugParam(Steinberg::Vst::ParamID id) const;
  // "Preset" as registered: plain values 0 to its step count, normalised by that count.
  double PresetSteps() const;
  double PresetNormalized(double plain) const;
  // [main thread] Asks the host to read every parameter value again.
  void TellHostValuesChanged();
  // [audio thread, lock held] The last point of each of the block's parameter queues.
  void ApplyBlockParameterChanges(Steinberg::Vst::ProcessData& data);
  // [main thread, takes the lock] The saved state, 124 bytes: kResultFalse unless the stream took
  // all of it.
  Steinberg::tresult WriteState(Steinberg::IBStream* state);
  // [main thread, takes the lock] Applies the values a stream delivers and, after all of them,
  // the host-bypass flag; kResultOk only when every byte arrived. With emptyIsState a stream that
  // delivers nothing at all is the empty state that earlier versions saved: nothing changes, kResultOk.
  Steinberg::tresult ReadState(Steinberg::IBStream* state, bool emptyIsState);
  // Connects the host's buffers for frames [offset, offset + nFrames) of the block.
  template <class Sample>
  void ProcessSlice(Steinberg::Vst::ProcessData& data, int offset, int nFrames);

  std::vector<Steinberg::IPlugView*> mViews;
  Steinberg::Vst::ProcessSetup mProcessSetup;
  Steinberg::Vst::ProcessContext mProcessContext;
  char mHostName[129] = "";
};

// [main thread] The editor object of this platform (IGraphicsLinux,
// IGraphicsWin) for plug; the caller owns it until it is attached. A refresh
// rate of 0 means 30.
IGraphics* MakeGraphics(IPlugVST3* plug, int width, int height, int refreshFPS);
