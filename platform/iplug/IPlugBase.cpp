/*
 * Keeps one plug-in instance's parameters, presets and channel records, and carries each audio
 * block between the host's buffers and ProcessDoubleReplacing. Disconnecting a channel aims its
 * pointer slot at its own scratch buffer, the Attach calls then put host memory or converted
 * samples in place, and ProcessBuffers or PassThroughBuffers runs on the slots. Processing is in
 * double: 32-bit input is converted on attach, 32-bit output after the run. Editor edits, restored
 * state and block-borne values all lead to OnParamChange, but the editor learns of the block-borne
 * ones later, through ShowAudioBlockChanges.
 */
#include "iplug/IPlugBase.h"

#include "iplug/IGraphics.h"
#include "wdl/fpstate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Float to double is exact; double to float rounds as a scalar conversion does
// (both under the same rounding mode), NaNs included. Four samples at a time
// with SSE2, which every build has; the framework detects no processor
// features of its own.
void ToDouble(double* dest, const float* src, int n)
{
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
  {
    const __m128 x = _mm_loadu_ps(src + i);
    _mm_storeu_pd(dest + i, _mm_cvtps_pd(x));
    // _mm_cvtps_pd reads just the two low floats, so the upper pair is moved down for the second
    // call. With n = 10 the loop takes 8 samples and the tail below takes 2.
    _mm_storeu_pd(dest + i + 2, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
  }
#endif
  for (; i < n; ++i) dest[i] = src[i];
}

void ToSingle(float* dest, const double* src, int n)
{
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
  {
    const __m128 lo = _mm_cvtpd_ps(_mm_loadu_pd(src + i));
    const __m128 hi = _mm_cvtpd_ps(_mm_loadu_pd(src + i + 2));
    _mm_storeu_ps(dest + i, _mm_movelh_ps(lo, hi));
  }
#endif
  for (; i < n; ++i) dest[i] = static_cast<float>(src[i]);
}

void CopyName(char* dest, size_t size, const char* src) { std::snprintf(dest, size, "%s", src ? src : ""); }

// The channel-I/O text: pairs "in-out" separated by single blanks.
template <class Pair>
void ParseChannelIO(const char* text, std::vector<Pair>& pairs)
{
  while (text && *text)
  {
    int nIn = 0, nOut = 0;
    // "1-1 2-2" yields {1, 1} and {2, 2}. A piece that does not read as two numbers adds nothing,
    // and the scan goes on after the next blank.
    if (std::sscanf(text, "%d-%d", &nIn, &nOut) == 2) pairs.push_back(Pair{nIn, nOut});
    text = std::strchr(text, ' ');
    if (text) ++text;
  }
}

void SetBusLabel(WDL_PtrList<WDL_String>& labels, int idx, const char* label)
{
  labels.Delete(idx, true);
  labels.Insert(idx, new WDL_String(label));
}
}  // namespace

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int vendorVersion, int uniqueID, int mfrID,
                     int latency, bool /*plugDoesMidi*/, bool plugDoesChunks, bool plugIsInst, EAPI plugAPI)
  : mVersion(vendorVersion),
    mUniqueID(uniqueID),
    mMfrID(mfrID),
    mLatency(latency),
    mStateChunks(plugDoesChunks),
    mIsInst(plugIsInst),
    mAPI(plugAPI)
{
  CopyName(mEffectName, sizeof(mEffectName), effectName);
  CopyName(mProductName, sizeof(mProductName), productName);
  CopyName(mMfrName, sizeof(mMfrName), mfrName);

  for (int i = 0; i < nParams; ++i) mParams.Add(new IParam);
  // As long as mParams, so an index for which GetParam finds a parameter is valid here too.
  mAudioBlockChanges.reset(new AudioBlockChange[static_cast<size_t>(nParams > 0 ? nParams : 0)]);
  for (int i = 0; i < nPresets; ++i) mPresets.Add(new IPreset);

  ParseChannelIO(channelIOStr, mChannelIO);
  int nIn = 0, nOut = 0;
  // The widest input and the widest output are found separately: "1-2 2-1" gives two of each. The
  // scratch buffers are still empty; SetBlockSize gives them memory and fills the slots.
  for (const ChannelIO& io : mChannelIO)
  {
    if (io.mIn > nIn) nIn = io.mIn;
    if (io.mOut > nOut) nOut = io.mOut;
  }
  mInChannels.resize(static_cast<size_t>(nIn));
  mOutChannels.resize(static_cast<size_t>(nOut));
  mInData.assign(static_cast<size_t>(nIn), nullptr);
  mOutData.assign(static_cast<size_t>(nOut), nullptr);
}

IPlugBase::~IPlugBase()
{
  delete mGraphics;
  mParams.Empty(true);
  mPresets.Empty(true);
  mInputBusLabels.Empty(true);
  mOutputBusLabels.Empty(true);
}

void IPlugBase::Reset() { WDL_MutexLock lock(&mMutex); }

void IPlugBase::OnParamChange(int) {}

void IPlugBase::OnParamChangeUI(int) {}

void IPlugBase::ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames)
{
  // Pass the input pair through; further outputs stay silent.
  for (int c = 0; c < NOutChannels(); ++c)
  {
    // An in-place channel, with one pointer for both, needs no copy; memmove also copes with
    // buffers that partly overlap.
    if (c < NInChannels() && inputs[c] != outputs[c])
      std::memmove(outputs[c], inputs[c], sizeof(double) * static_cast<size_t>(nFrames));
    else if (c >= NInChannels())
      std::memset(outputs[c], 0, sizeof(double) * static_cast<size_t>(nFrames));
  }
}

void IPlugBase::ProcessSingleReplacing(float**, float**, int) {}

void IPlugBase::OnActivate(bool) { WDL_MutexLock lock(&mMutex); }

void IPlugBase::AttachGraphics(IGraphics* graphics)
{
  if (!graphics) return;
  {
    WDL_MutexLock lock(&mMutex);
    for (int i = 0; i < NParams(); ++i) graphics->SetParameterFromPlug(i, GetParam(i)->GetNormalized(), true);
  }
  graphics->PrepDraw();
  // Set last: until then RedrawParamControls and ShowAudioBlockChanges find null and leave alone
  // an object that has yet to get its values and go through PrepDraw.
  mGraphics = graphics;
}

void IPlugBase::PopupHostContextMenuForParam(int, int, int) {}

void IPlugBase::SetParameterFromGUI(int paramIdx, double normalizedValue)
{
  WDL_FPStateGuard fpState;  // an edit comes straight from the host's window code
  // Held to the end, so that no block runs between the new value and the processing state that
  // OnParamChange derives from it.
  WDL_MutexLock lock(&mMutex);
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  // The host gets the value as the control gave it, not the rounded one: for an integer 0..10,
  // 0.26 is sent although the parameter now holds 3.
  InformHostOfParamChange(paramIdx, normalizedValue);
  OnParamChange(paramIdx);
  OnParamChangeUI(paramIdx);
}

void IPlugBase::BeginInformHostOfParamChange(int) {}
void IPlugBase::InformHostOfParamChange(int, double) {}
void IPlugBase::EndInformHostOfParamChange(int) {}

bool IPlugBase::SerializeParams(ByteChunk* chunk)
{
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < NParams(); ++i)
  {
    double v = GetParam(i)->Value();
    if (chunk->Put(&v) <= 0) return false;
  }
  return true;
}

int IPlugBase::UnserializeParams(ByteChunk* chunk, int startPos)
{
  WDL_MutexLock lock(&mMutex);
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i)
  {
    IParam* param = GetParam(i);
    double v = 0.0;
    pos = chunk->Get(&v, pos);
    // NaN would pass both comparisons of the clamp below and be stored. A negative position, the
    // sign of a failed read, ends the loop, and the remaining parameters keep their values.
    if (pos < 0 || !std::isfinite(v)) continue;
    param->Set(v < param->GetMin() ? param->GetMin() : (v > param->GetMax() ? param->GetMax() : v));
  }
  // The callbacks wait until the values are in, so an OnParamChange that reads several parameters
  // sees the restored set. They run even when the chunk ended early.
  for (int i = 0; i < NParams(); ++i) OnParamChange(i);
  for (int i = 0; i < NParams(); ++i) OnParamChangeUI(i);
  return pos;
}

bool IPlugBase::MakeDefaultPreset(const char* name, int nPresets)
{
  for (int n = 0; n < nPresets; ++n)
  {
    IPreset* preset = nullptr;
    // Takes the first slot not yet marked; marking it makes the next round move on. With 2 free
    // slots and nPresets 3, two are filled and the result is false.
    for (int i = 0; i < NPresets() && !preset; ++i)
      if (!mPresets.Get(i)->mInitialized) preset = mPresets.Get(i);
    if (!preset) return false;
    preset->mInitialized = true;
    CopyName(preset->mName, sizeof(preset->mName), name ? name : "Empty");
    preset->mChunk.Clear();
    if (!SerializeState(&preset->mChunk)) return false;
  }
  return true;
}

void IPlugBase::RedrawParamControls()
{
  if (!mGraphics) return;
  for (int i = 0; i < NParams(); ++i) mGraphics->SetParameterFromPlug(i, GetParam(i)->Value(), false);
}

void IPlugBase::SetParameterFromAudioBlock(int paramIdx, double normalizedValue)
{
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  OnParamChange(paramIdx);
  AudioBlockChange& change = mAudioBlockChanges[static_cast<size_t>(paramIdx)];
  change.mNormalized.store(normalizedValue, std::memory_order_relaxed);
  // Release: whoever sees the flag sees this value (or a later one, whose flag follows).
  change.mPending.store(true, std::memory_order_release);
}

void IPlugBase::ShowAudioBlockChanges()
{
  for (int i = 0; i < NParams(); ++i)
  {
    AudioBlockChange& change = mAudioBlockChanges[static_cast<size_t>(i)];
    // Cleared before the value is read: a block that comes after this sets the flag again and is
    // shown at the next call. Clearing it afterwards could wipe out the flag of a value not yet
    // shown.
    if (!change.mPending.exchange(false, std::memory_order_acquire)) continue;
    if (mGraphics)
    {
      // The block's own value, as setParamNormalized shows one; unless the parameter has taken another since
      // (the host's call, a restore, a later block): then what it holds.
      const IParam* param = GetParam(i);
      const double normalized = change.mNormalized.load(std::memory_order_relaxed);
      // The recorded value goes through the same rounding, so an exact comparison works. For an
      // integer 0..10, 0.26 gives 3: if the parameter still holds 3 the control gets 0.26, and if
      // it now holds 7 the control gets 0.7.
      const bool current = param->ValueForNormalized(normalized) == param->Value();
      mGraphics->SetParameterFromPlug(i, current ? normalized : param->GetNormalized(), true);
    }
    OnParamChangeUI(i);
  }
}

bool IPlugBase::LegalIO(int nIn, int nOut) const
{
  for (const ChannelIO& io : mChannelIO)
    if (io.mIn == nIn && io.mOut == nOut) return true;
  return false;
}

void IPlugBase::GetChannelIO(int idx, int* nIn, int* nOut) const
{
  bool valid = idx >= 0 && idx < NChannelIO();
  if (nIn) *nIn = valid ? mChannelIO[static_cast<size_t>(idx)].mIn : 0;
  if (nOut) *nOut = valid ? mChannelIO[static_cast<size_t>(idx)].mOut : 0;
}

bool IPlugBase::IsInChannelConnected(int idx) const
{
  return idx >= 0 && idx < NInChannels() && mInChannels[static_cast<size_t>(idx)].mConnected;
}

bool IPlugBase::IsOutChannelConnected(int idx) const
{
  return idx >= 0 && idx < NOutChannels() && mOutChannels[static_cast<size_t>(idx)].mConnected;
}

void IPlugBase::SetInputBusLabel(int idx, const char* label)
{
  if (idx == 0 || idx == 1) SetBusLabel(mInputBusLabels, idx, label);
}

void IPlugBase::SetOutputBusLabel(int idx, const char* label)
{
  if (idx >= 0) SetBusLabel(mOutputBusLabels, idx, label);
}

bool IPlugBase::SetBlockSize(int blockSize)
{
  if (blockSize < 0) return false;
  if (blockSize == mBlockSize) return true;
  try
  {
    for (InChannel& ch : mInChannels) ch.mScratchBuf.assign(static_cast<size_t>(blockSize), 0.0);
    for (OutChannel& ch : mOutChannels) ch.mScratchBuf.assign(static_cast<size_t>(blockSize), 0.0);
  }
  catch (const std::bad_alloc&)
  {
    for (InChannel& ch : mInChannels) ch.mScratchBuf.assign(static_cast<size_t>(mBlockSize), 0.0);
    for (OutChannel& ch : mOutChannels) ch.mScratchBuf.assign(static_cast<size_t>(mBlockSize), 0.0);
    return false;
  }
  mBlockSize = blockSize;
  // Assigning can move the scratch memory, so each slot is aimed at it again. This also drops host
  // pointers left from an earlier block.
  for (size_t i = 0; i < mInChannels.size(); ++i) mInData[i] = mInChannels[i].mScratchBuf.data();
  for (size_t i = 0; i < mOutChannels.size(); ++i) mOutData[i] = mOutChannels[i].mScratchBuf.data();
  return true;
}

void IPlugBase::SetInputChannelConnections(int idx, int n, bool connected)
{
  for (int c = idx; c < idx + n && c < NInChannels(); ++c)
  {
    if (c < 0) continue;
    InChannel& ch = mInChannels[static_cast<size_t>(c)];
    ch.mConnected = connected;
    // A disconnected slot falls back on the channel's scratch; a connected one keeps its pointer
    // until an Attach call replaces it.
    if (!connected) mInData[static_cast<size_t>(c)] = ch.mScratchBuf.data();
  }
}

void IPlugBase::SilenceUnconnectedInputs()
{
  // An unconnected input reads silence, not what a former block converted
  // into its scratch. A channel connected again at once costs nothing.
  for (InChannel& ch : mInChannels)
  {
    if (ch.mConnected || !ch.mScratchHoldsSamples) continue;
    // Clears the whole buffer and not one slice's length, because the flag then skips later
    // slices, which may be longer.
    std::fill(ch.mScratchBuf.begin(), ch.mScratchBuf.end(), 0.0);
    ch.mScratchHoldsSamples = false;
  }
}

void IPlugBase::SetOutputChannelConnections(int idx, int n, bool connected)
{
  for (int c = idx; c < idx + n && c < NOutChannels(); ++c)
  {
    if (c < 0) continue;
    OutChannel& ch = mOutChannels[static_cast<size_t>(c)];
    ch.mConnected = connected;
    // Forgets the former block's 32-bit buffer in either case, so that ConvertOutputsToSingle does
    // not write to memory the host may have taken back.
    ch.mFDest = nullptr;
    if (!connected) mOutData[static_cast<size_t>(c)] = ch.mScratchBuf.data();
  }
}

void IPlugBase::AttachInputBuffers(int idx, int n, double** data, int)
{
  for (int i = 0; i < n; ++i)
  {
    // data counts from 0 while channels count from idx: with idx 2, data[0] belongs to channel 2.
    // The host's memory is used without a copy, so it must stay valid until the block has run.
    int c = idx + i;
    if (c < 0 || c >= NInChannels() || !mInChannels[static_cast<size_t>(c)].mConnected) continue;
    if (data && data[i])
      mInData[static_cast<size_t>(c)] = data[i];
    else
      SetInputChannelConnections(c, 1, false);
  }
}

void IPlugBase::AttachInputBuffers(int idx, int n, float** data, int nFrames)
{
  for (int i = 0; i < n; ++i)
  {
    int c = idx + i;
    if (c < 0 || c >= NInChannels() || !mInChannels[static_cast<size_t>(c)].mConnected) continue;
    if (!data || !data[i])
    {
      SetInputChannelConnections(c, 1, false);
      continue;
    }
    InChannel& ch = mInChannels[static_cast<size_t>(c)];
    ToDouble(ch.mScratchBuf.data(), data[i], nFrames);
    ch.mScratchHoldsSamples = nFrames > 0;
    mInData[static_cast<size_t>(c)] = ch.mScratchBuf.data();
  }
}

void IPlugBase::AttachOutputBuffers(int idx, int n, double** data)
{
  for (int i = 0; i < n; ++i)
  {
    int c = idx + i;
    if (c < 0 || c >= NOutChannels() || !mOutChannels[static_cast<size_t>(c)].mConnected) continue;
    if (data && data[i])
      mOutData[static_cast<size_t>(c)] = data[i];
    else
      SetOutputChannelConnections(c, 1, false);
  }
}

void IPlugBase::AttachOutputBuffers(int idx, int n, float** data)
{
  for (int i = 0; i < n; ++i)
  {
    int c = idx + i;
    if (c < 0 || c >= NOutChannels() || !mOutChannels[static_cast<size_t>(c)].mConnected) continue;
    if (!data || !data[i])
    {
      SetOutputChannelConnections(c, 1, false);
      continue;
    }
    OutChannel& ch = mOutChannels[static_cast<size_t>(c)];
    // The plug-in writes doubles into the scratch; this records where ConvertOutputsToSingle puts
    // the result afterwards.
    ch.mFDest = data[i];
    mOutData[static_cast<size_t>(c)] = ch.mScratchBuf.data();
  }
}

void IPlugBase::PassThroughBuffers(double, int nFrames)
{
  SilenceUnconnectedInputs();
  size_t bytes = sizeof(double) * static_cast<size_t>(nFrames);
  for (int c = 0; c < NOutChannels(); ++c)
  {
    double* out = mOutData[static_cast<size_t>(c)];
    // Inputs beyond the second are not passed on: with 4 in and 4 out, outputs 2 and 3 get zeros.
    if (c < 2 && c < NInChannels())
    {
      const double* in = mInData[static_cast<size_t>(c)];
      if (in != out) std::memmove(out, in, bytes);
    }
    else
      std::memset(out, 0, bytes);
  }
}

void IPlugBase::PassThroughBuffers(float, int nFrames)
{
  // The literal 0.0 selects the double overload; that argument's type matters, its value is
  // unused.
  PassThroughBuffers(0.0, nFrames);
  ConvertOutputsToSingle(nFrames);
}

void IPlugBase::ProcessBuffers(double, int nFrames)
{
  SilenceUnconnectedInputs();
  ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
}

void IPlugBase::ProcessBuffers(float, int nFrames)
{
  SilenceUnconnectedInputs();
  ProcessDoubleReplacing(mInData.data(), mOutData.data(), nFrames);
  ConvertOutputsToSingle(nFrames);
}

void IPlugBase::ConvertOutputsToSingle(int nFrames)
{
  for (OutChannel& ch : mOutChannels)
  {
    // A channel without a 32-bit target has nothing to convert: it is unconnected, or its slot
    // points straight at the host's 64-bit buffer.
    if (!ch.mConnected || !ch.mFDest) continue;
    ToSingle(ch.mFDest, ch.mScratchBuf.data(), nFrames);
  }
}
