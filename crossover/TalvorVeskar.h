#pragma once
// TalvorVeskar: a three-band stereo crossover.
//
//   input ──┬── LP(low xover) ─────────────────── low band ──┐
//           ├── HP(low xover) ── LP(high xover) ── mid band ──┼─ gain, on/off ─ route ─┐
//           ├── HP(high xover) ────────────────── high band ─┘                         │
//           └── dry ─────────────────────────────────────────── (1 - mix) ──┐   × mix ─┤
//                                                                           └─► main output, outputs 1..3
//
// Each crossover runs either its order-4 pair (24 dB/oct) or its order-8 pair
// (48 dB/oct); both pairs are always designed for the current cutoff.

#include "dsp/Dsp.h"
#include "iplug/IPlugVST3.h"

class IGraphics;

enum EParams
{
  kGainLow = 0,
  kGainMid,
  kGainHigh,
  kLowOn,
  kMidOn,
  kHighOn,
  kLowOut,
  kMidOut,
  kHighOut,
  kLowSlope,
  kHighSlope,
  kLowFreq,
  kHighFreq,
  kDryWet,
  kBypass,
  kNumParams
};

// One glide record per parameter index: band gains as amplitude factors,
// crossover frequencies as fractions of the sample rate.
struct ParamSmoother
{
  double mCurrent;
  double mCoeff;
  double mTarget;
};

class TalvorVeskar : public IPlugVST3
{
public:
  explicit TalvorVeskar(IPlugInstanceInfo instanceInfo);
  ~TalvorVeskar() override;

  // [main thread, takes the lock] Designs all eight filters at the current sample rate.
  void Reset() override;
  // [main thread, takes the lock; or audio thread, lock held] Turns one parameter into processing state.
  void OnParamChange(int paramIdx) override;
  // [main thread] The bypass greys out the other controls.
  void OnParamChangeUI(int paramIdx) override;
  // [audio thread, lock held by the caller] Two inputs, eight outputs (four stereo pairs).
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // [main thread] The editor window has opened.
  void OnGUIOpen() override;
  // [takes the lock] Activation starts every filter from silence.
  void OnActivate(bool active) override;

private:
  // Builds the editor object with its background and controls.
  IGraphics* MakeEditor();
  void ApplyParamChange(int paramIdx);
  // A crossover's target and both orders' designs from its frequency in Hz.
  // Filters a (low band / high band) and b (mid band edge) of orders 4 and 8.
  void SetCrossover(int freqHz, ParamSmoother& smoother, Dsp::PoleFilter& a4, Dsp::PoleFilter& a8,
                    Dsp::PoleFilter& b4, Dsp::PoleFilter& b8);
  // One glide step of a crossover; while it moves, its filters follow.
  static void GlideCrossover(ParamSmoother& smoother, Dsp::PoleFilter& a4, Dsp::PoleFilter& a8, Dsp::PoleFilter& b4,
                             Dsp::PoleFilter& b8);

  // Crossover cutoffs at or above half the sample rate would give unstable
  // designs. They are held at 0.45 of it, where a glide still moves without
  // loud transients (closer to Nyquist the filters' inner states grow huge).
  static constexpr double kMaxCutoff = 0.45;
  static void Design(Dsp::PoleFilter& filter, int order, double cutoff)
  {
    Dsp::Spec spec;
    spec.order = order;
    spec.sampleRate = 1.0;
    spec.cutoffFrequency = cutoff < kMaxCutoff ? cutoff : kMaxCutoff;
    filter.Setup(spec);
  }

  // Processing state, written under the instance lock by OnParamChange and Reset.
  bool mLowOn, mMidOn, mHighOn;
  int mLowOut, mMidOut, mHighOut;  // 0 main output, 1..3 outputs 1..3
  int mLowFreq, mHighFreq;  // Hz
  int mLowSlope, mHighSlope;  // 0: 24 dB/oct, otherwise 48 dB/oct
  int mSampleRateInt;  // Hz, truncated
  double mMix;  // 0..1
  bool mBypass;

  Dsp::ButterLowPass<4, 2> mLowBandLP4;
  Dsp::ButterLowPass<8, 2> mLowBandLP8;
  Dsp::ButterHighPass<4, 2> mHighBandHP4;
  Dsp::ButterHighPass<8, 2> mHighBandHP8;
  Dsp::ButterLowPass<4, 2> mMidBandLP4;
  Dsp::ButterLowPass<8, 2> mMidBandLP8;
  Dsp::ButterHighPass<4, 2> mMidBandHP4;
  Dsp::ButterHighPass<8, 2> mMidBandHP8;

  ParamSmoother mSmoothers[kNumParams];

  friend struct TalvorVeskarProbe;  // tests read the processing state
};
