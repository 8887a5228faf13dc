#pragma once
// Framework state of one plug-in instance: parameters, presets, channel records,
// bus labels, the editor object, the sample rate and the instance lock.
//
// Threads: the host's audio thread reaches only ProcessBuffers (with the lock
// held by the adapter); everything else runs on the host's main thread. The
// instance lock is the one meeting point.

#include "iplug/IParam.h"
#include "iplug/IPlugStructs.h"
#include "wdl/mutex.h"
#include "wdl/ptrlist.h"
#include "wdl/wdlstring.h"

#include <atomic>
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
  // [main thread] After parameter paramIdx took a new value.
  virtual void OnParamChange(int paramIdx);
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
