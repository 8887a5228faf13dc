#pragma once
// Framework state of one plug-in instance: parameters, presets, channel records,
// bus labels, the editor object, the sample rate and the instance lock.
//
// Threads: the host's audio thread reaches only ProcessBuffers and
// SetParameterFromAudioBlock (with the lock held by the adapter); everything
// else runs on the host's main thread. The instance lock is the one meeting
// point; parameter values, the host-bypass flag and the record of values that
// came with audio blocks are atomics, read on the main thread without it.
// Nothing of the editor is touched from the audio thread: its controls learn
// of block-borne values from its own timer (ShowAudioBlockChanges).
//
// An adapter for a plug-in format (IPlugVST3 is the one there is) derives
// from this class and calls, in the host's order:
// - Constructor: this one with its own EAPI code, then its default bus labels
//   (the plug-in's constructor comes after and may rename them). It also
//   defines the format's MakeGraphics (IPlugVST3Graphics.cpp).
// - Host initialise: buses from NInChannels/NOutChannels and the bus labels,
//   host parameters from GetParam(i) and NPresets().
// - Set-up, audio stopped: SetBlockSize (false: no memory), SetSampleRate,
//   SetHostBypassed(false), then Reset(). Activation: OnActivate.
// - Each block, audio thread, mMutex held for all of it: in slices of at most
//   GetBlockSize() frames, Set{In,Out}putChannelConnections(0, all, false),
//   then connections and Attach{In,Out}putBuffers for what the host gives,
//   then ProcessBuffers, or PassThroughBuffers while IsHostBypassed(). Values
//   that come with the block go first, through SetParameterFromAudioBlock. Before
//   any set-up (GetBlockSize() == 0) the host gets silence, no ProcessBuffers.
// - A host parameter change: IParam::SetNormalized, the editor's
//   SetParameterFromPlug(idx, value, true), OnParamChange(idx), then
//   OnParamChangeUI(idx).
// - State, under mMutex: SerializeState into a chunk for the host; to restore,
//   a chunk of that size filled from the host, UnserializeState (it calls
//   OnParamChange for every parameter), then RedrawParamControls.
// - The edit road: override Begin/End/InformHostOfParamChange and
//   PopupHostContextMenuForParam to tell the host; the editor calls them.
// - The editor view: on attach GetGUI()->OpenWindow(parent), then OnGUIOpen;
//   on removal OnGUIClose, then CloseWindow. A host that runs the window from
//   its own loop watches GetEventFD(), calls HandlePendingEvents() when it
//   turns readable and OnTimerTick() 30 times a second.

#include "iplug/IParam.h"
#include "iplug/IPlugStructs.h"
#include "wdl/mutex.h"
#include "wdl/ptrlist.h"
#include "wdl/wdlstring.h"

#include <atomic>
#include <memory>
#include <vector>

class IGraphics;

struct IPreset
{
  bool mInitialized = false;
  char mName[256] = "empty";
  ByteChunk mChunk;
};

class IPlugBase
{
public:
  IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName, const char* productName,
            const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidi,
            bool plugDoesChunks, bool plugIsInst, EAPI plugAPI);
  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Operations a plug-in overrides -------------------------------------
  // [main thread] After a new sample rate. The base only takes and releases the lock.
  virtual void Reset();
  // After parameter paramIdx took a new value: [main thread], or [audio thread, lock held] for a value that
  // came with an audio block. Processing state only; it must not touch the editor.
  virtual void OnParamChange(int paramIdx);
  // [main thread] After OnParamChange, for what the editor shows of the new value beyond the controls bound
  // to it: right away on the main-thread roads, from the editor's timer for block-borne values.
  virtual void OnParamChangeUI(int paramIdx);
  // [audio thread, lock held] Two inputs and NOutChannels() outputs of nFrames samples.
  virtual void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames);
  virtual void ProcessSingleReplacing(float** inputs, float** outputs, int nFrames);
  // [main thread] The editor window opened / closed.
  virtual void OnGUIOpen() {}
  virtual void OnGUIClose() {}
  // [main thread] Takes and releases the lock.
  virtual void OnActivate(bool active);

  // [main thread, takes the lock] State of every parameter, 8 bytes each in index order.
  virtual bool SerializeState(ByteChunk* chunk) { return SerializeParams(chunk); }
  virtual int UnserializeState(ByteChunk* chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  // [main thread] The editor hands over its object; the plug-in owns it from then on.
  virtual void AttachGraphics(IGraphics* graphics);

  // [main thread] The editor edit road; the adapter tells the host.
  virtual void PopupHostContextMenuForParam(int paramIdx, int x, int y);
  virtual void SetParameterFromGUI(int paramIdx, double normalizedValue);
  virtual void BeginInformHostOfParamChange(int paramIdx);
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue);
  virtual void EndInformHostOfParamChange(int paramIdx);

  // ---- Parameters and presets ---------------------------------------------
  int NParams() const { return mParams.GetSize(); }
  IParam* GetParam(int idx) const { return mParams.Get(idx); }
  bool SerializeParams(ByteChunk* chunk);
  // Returns the position after the values read. Values are clamped, not rounded;
  // a value that is not a finite number leaves the parameter as it was.
  int UnserializeParams(ByteChunk* chunk, int startPos);
  bool MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  int NPresets() const { return mPresets.GetSize(); }
  const IPreset* GetPreset(int idx) const { return mPresets.Get(idx); }
  // Every control bound to a parameter shows that parameter's value.
  void RedrawParamControls();
  // [audio thread, lock held] A value that came with an audio block, applied as the host's own parameter
  // call applies it: SetNormalized, then OnParamChange. The editor is not touched; the value is recorded
  // for ShowAudioBlockChanges.
  void SetParameterFromAudioBlock(int paramIdx, double normalizedValue);
  // [main thread] From the editor's timer: the controls of every parameter that an audio block changed
  // since the last call take the block's normalised value (or, when the parameter has taken another value
  // since, that one), then OnParamChangeUI runs for it.
  void ShowAudioBlockChanges();

  // ---- Editor ---------------------------------------------------------------
  IGraphics* GetGUI() const { return mGraphics; }

  // ---- Channels and buses ---------------------------------------------------
  int NInChannels() const { return static_cast<int>(mInChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
  bool LegalIO(int nIn, int nOut) const;
  int NChannelIO() const { return static_cast<int>(mChannelIO.size()); }
  void GetChannelIO(int idx, int* nIn, int* nOut) const;
  bool IsInChannelConnected(int idx) const;
  bool IsOutChannelConnected(int idx) const;

  void SetInputBusLabel(int idx, const char* label);
  void SetOutputBusLabel(int idx, const char* label);
  const WDL_String* GetInputBusLabel(int idx) const { return mInputBusLabels.Get(idx); }
  const WDL_String* GetOutputBusLabel(int idx) const { return mOutputBusLabels.Get(idx); }
  int NInputBusLabels() const { return mInputBusLabels.GetSize(); }
  int NOutputBusLabels() const { return mOutputBusLabels.GetSize(); }

  // ---- Identity -------------------------------------------------------------
  const char* GetEffectName() const { return mEffectName; }
  const char* GetProductName() const { return mProductName; }
  const char* GetMfrName() const { return mMfrName; }
  int GetEffectVersion() const { return mVersion; }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  int GetLatency() const { return mLatency; }
  bool DoesStateChunks() const { return mStateChunks; }
  bool IsInst() const { return mIsInst; }
  EAPI GetAPI() const { return mAPI; }

  // ---- Processing set-up and buffers (the adapter's side) -------------------
  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  bool IsHostBypassed() const { return mIsBypassed.load(std::memory_order_relaxed); }
  WDL_Mutex* GetMutex() { return &mMutex; }

protected:
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  void SetHostBypassed(bool bypassed) { mIsBypassed.store(bypassed, std::memory_order_relaxed); }
  // Sizes and zeroes every channel's scratch buffer when the size changes.
  // Returns false (and leaves the size as it was) when the memory cannot be had.
  bool SetBlockSize(int blockSize);

  void SetInputChannelConnections(int idx, int n, bool connected);
  void SetOutputChannelConnections(int idx, int n, bool connected);
  // The host's buffers for channels idx .. idx + n - 1; nFrames <= GetBlockSize().
  void AttachInputBuffers(int idx, int n, double** data, int nFrames);
  void AttachInputBuffers(int idx, int n, float** data, int nFrames);
  void AttachOutputBuffers(int idx, int n, double** data);
  void AttachOutputBuffers(int idx, int n, float** data);
  // [audio thread, lock held]
  void PassThroughBuffers(double sampleType, int nFrames);
  void PassThroughBuffers(float sampleType, int nFrames);
  void ProcessBuffers(double sampleType, int nFrames);
  void ProcessBuffers(float sampleType, int nFrames);

  WDL_Mutex mMutex;

private:
  struct InChannel
  {
    bool mConnected = true;
    double* mSrc = nullptr;
    std::vector<double> mScratchBuf;
    bool mScratchHoldsSamples = false;  // converted input, to be cleared before it is read unconnected
  };
  struct OutChannel
  {
    bool mConnected = true;
    float* mFDest = nullptr;  // the host's 32-bit buffer of the current block
    std::vector<double> mScratchBuf;
  };

  void ConvertOutputsToSingle(int nFrames);
  void SilenceUnconnectedInputs();

  char mEffectName[64], mProductName[64], mMfrName[64];
  int mVersion, mUniqueID, mMfrID, mLatency;
  bool mStateChunks, mIsInst;
  EAPI mAPI;

  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  std::atomic<bool> mIsBypassed{false};  // the host-side bypass

  WDL_PtrList<IParam> mParams;
  // Per parameter: the last normalised value an audio block brought, and whether the editor has yet to show it.
  struct AudioBlockChange
  {
    std::atomic<double> mNormalized{0.0};
    std::atomic<bool> mPending{false};
  };
  std::unique_ptr<AudioBlockChange[]> mAudioBlockChanges;
  WDL_PtrList<IPreset> mPresets;
  std::vector<InChannel> mInChannels;
  std::vector<OutChannel> mOutChannels;
  std::vector<double*> mInData, mOutData;  // the pointer slots ProcessDoubleReplacing receives
  struct ChannelIO
  {
    int mIn, mOut;
  };
  std::vector<ChannelIO> mChannelIO;
  WDL_PtrList<WDL_String> mInputBusLabels, mOutputBusLabels;
  IGraphics* mGraphics = nullptr;
};
