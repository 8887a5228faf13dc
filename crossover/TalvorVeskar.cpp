#include "crossover/TalvorVeskar.h"

#include "crossover/TalvorVeskarIds.h"
#include "iplug/IGraphics.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
// Stereo in, and out either on the main pair alone or on every output pair.
constexpr char kChannelIO[] = "2-2 2-8";
static_assert(kNumOutputChannels == 8, "kChannelIO names eight output channels");
}  // namespace

TalvorVeskar::TalvorVeskar(IPlugInstanceInfo instanceInfo)
  : IPlugVST3(instanceInfo, kNumParams, kChannelIO, 1, "TalvorVeskar", "", "Talvor", TalvorVeskarIds::kVendorVersion,
              TalvorVeskarIds::kPlugCode, TalvorVeskarIds::kMfrCode, 0, false, false, false, 0)
{
  for (ParamSmoother& smoother : mSmoothers)
  {
    smoother.mCurrent = 0.0;
    smoother.mCoeff = 0.0;
  }

  GetParam(kGainLow)->InitDouble("Gain Low", 0.0, -60.0, 20.0, 0.1, "dB", "");
  GetParam(kGainLow)->SetShape(1.0);
  GetParam(kGainMid)->InitDouble("Gain Mid", 0.0, -60.0, 20.0, 0.1, "dB", "");
  GetParam(kGainMid)->SetShape(1.0);
  GetParam(kGainHigh)->InitDouble("Gain High", 0.0, -60.0, 20.0, 0.1, "dB", "");
  GetParam(kGainHigh)->SetShape(1.0);
  GetParam(kLowOn)->InitBool("Low On", true, "", "");
  GetParam(kMidOn)->InitBool("Mid On", true, "", "");
  GetParam(kHighOn)->InitBool("High On", true, "", "");
  GetParam(kLowSlope)->InitEnum("LowSlope", 0, 2, "", "");
  GetParam(kHighSlope)->InitEnum("HighSlope", 0, 2, "", "");
  GetParam(kLowFreq)->InitInt("Low Freq", 250, 50, 5000, "Hz", "");
  GetParam(kLowFreq)->SetShape(3.5);
  GetParam(kHighFreq)->InitInt("High Freq", 2500, 200, 18000, "Hz", "");
  GetParam(kHighFreq)->SetShape(3.5);
  GetParam(kLowOut)->InitEnum("Low Out", 0, kNumOutputPairs, "", "");
  GetParam(kMidOut)->InitEnum("Mid Out", 0, kNumOutputPairs, "", "");
  GetParam(kHighOut)->InitEnum("High Out", 0, kNumOutputPairs, "", "");
  GetParam(kDryWet)->InitInt("Dry/Wet", 100, 0, 100, "%", "");
  GetParam(kDryWet)->SetShape(1.0);
  GetParam(kBypass)->InitBool("Bypass", false, "", "");

  AttachGraphics(MakeEditor());

  MakeDefaultPreset("-", 1);

  SetInputBusLabel(0, "input");
  static const char* const kOutputLabels[] = {"main output", "output 1", "output 2", "output 3"};
  static_assert(sizeof(kOutputLabels) / sizeof(kOutputLabels[0]) == kNumOutputPairs, "one label per output pair");
  for (int pair = 0; pair < kNumOutputPairs; ++pair) SetOutputBusLabel(pair, kOutputLabels[pair]);

  // A host may process a fresh instance before any parameter change or set-up,
  // so the constructor already derives the processing state, from what those
  // would make of the defaults at the current rate, instead of leaving it
  // unset until the first Reset. The gains and crossovers still glide up from
  // the zeroed smoothers.
  mSampleRateInt = IParam::TruncToInt(GetSampleRate());
  for (int i = 0; i < kNumParams; ++i) ApplyParamChange(i);
  SizeScratch(kDefaultScratchFrames);
}

TalvorVeskar::~TalvorVeskar() = default;

void TalvorVeskar::OnParamChange(int paramIdx)
{
  WDL_MutexLock lock(&mMutex);
  ApplyParamChange(paramIdx);
}

void TalvorVeskar::ApplyParamChange(int paramIdx)
{
  if (paramIdx < 0 || paramIdx >= kNumParams) return;
  const IParam* param = GetParam(paramIdx);
  const double v = param->Value();

  for (int b = 0; b < kNumBands; ++b)
  {
    const Band& band = mBands[b];
    if (paramIdx == kBandParams[b].gain)
      band.gain.mTarget = param->DBToAmp();
    else if (paramIdx == kBandParams[b].on)
      band.on = v != 0.0;
    else if (paramIdx == kBandParams[b].out)
      band.out = IParam::TruncToInt(v);
    else
      continue;
    return;
  }
  for (int c = 0; c < kNumCrossovers; ++c)
  {
    Crossover& x = *mCrossovers[c];
    if (paramIdx == kCrossoverParams[c].slope)
    {
      x.slope = IParam::TruncToInt(v);
      DesignRunningPair(x);
      return;
    }
    if (paramIdx == kCrossoverParams[c].freq)
    {
      x.freqHz = IParam::TruncToInt(v);
      SetCrossover(x);
      return;
    }
  }
  switch (paramIdx)
  {
    case kDryWet: mMix = param->GetNormalized(); break;
    case kBypass: mBypass = v != 0.0; break;
  }
}

void TalvorVeskar::OnParamChangeUI(int paramIdx)
{
  if (paramIdx != kBypass) return;
  IGraphics* graphics = GetGUI();
  if (!graphics) return;
  // From the parameter, not mBypass: that one belongs to the audio thread.
  const bool bypass = GetParam(kBypass)->Value() != 0.0;
  // Every control but the bypass itself.
  for (const BandParams& band : kBandParams)
    for (int idx : {band.gain, band.on, band.out}) graphics->GrayOutControl(idx, bypass);
  for (const CrossoverParams& x : kCrossoverParams)
    for (int idx : {x.freq, x.slope}) graphics->GrayOutControl(idx, bypass);
  graphics->GrayOutControl(kDryWet, bypass);
}

void TalvorVeskar::MoveCrossover(Crossover& x, double cutoff)
{
  x.cutoff = Capped(cutoff);
  DesignRunningPair(x);
}

void TalvorVeskar::DesignRunningPair(Crossover& x)
{
  const int order8 = x.slope == 0 ? 0 : 1;
  double& designed = x.designed[order8];
  // Compared bit for bit: equal bits give the same design, whatever they are.
  if (std::memcmp(&designed, &x.cutoff, sizeof(double)) == 0) return;
  designed = x.cutoff;
  if (order8)
  {
    Design(x.a8, 8, x.cutoff);
    Design(x.b8, 8, x.cutoff);
  }
  else
  {
    Design(x.a4, 4, x.cutoff);
    Design(x.b4, 4, x.cutoff);
  }
}

void TalvorVeskar::SetCrossover(Crossover& x)
{
  // Without a usable rate the first Reset sets the target and the designs.
  if (mSampleRateInt <= 0) return;
  const double cutoff = static_cast<double>(x.freqHz) / static_cast<double>(mSampleRateInt);
  x.smoother.mTarget = cutoff;
  MoveCrossover(x, cutoff);
}

void TalvorVeskar::SizeScratch(size_t frames)
{
  if (frames == 0 || frames == mScratchFrames) return;
  try
  {
    std::vector<double> room(kScratchBuffers * 2 * frames);
    mScratch.swap(room);
    mScratchFrames = frames;
  }
  catch (const std::bad_alloc&)
  {
    // The old room stays; longer blocks run through it in more slices.
  }
}

void TalvorVeskar::Reset()
{
  WDL_MutexLock lock(&mMutex);
  mSampleRateInt = IParam::TruncToInt(GetSampleRate());
  for (int c = 0; c < kNumCrossovers; ++c)
  {
    Crossover& x = *mCrossovers[c];
    x.freqHz = GetParam(kCrossoverParams[c].freq)->Int();
    SetCrossover(x);
  }
  // The adapter has sized its channels for the largest block by now.
  SizeScratch(static_cast<size_t>(GetBlockSize() > 0 ? GetBlockSize() : 0));
}

void TalvorVeskar::OnActivate(bool active)
{
  WDL_MutexLock lock(&mMutex);
  if (!active) return;
  // A host's stop and start must not bring back the tail of what played before. The second
  // path's running coefficients stay: they are the designs in use, not signal.
  for (Crossover* x : mCrossovers)
    for (Dsp::CascadeFilter* filter : {&x->a4, &x->b4, &x->a8, &x->b8}) filter->Clear();
}
