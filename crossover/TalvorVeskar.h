#pragma once
// TalvorVeskar: a three-band stereo crossover. The signal road is drawn at
// the top of TalvorVeskarAudio.cpp.

#include "dsp/Dsp.h"
#include "iplug/IPlugVST3.h"

#include <limits>
#include <vector>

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

// The shape of the crossover: kNumBands bands split by one crossover between
// each pair of neighbours, each band sent to one of kNumOutputPairs stereo
// pairs (the main output, then outputs 1, 2, ...).
constexpr int kNumBands = 3;
constexpr int kNumCrossovers = kNumBands - 1;
constexpr int kNumOutputPairs = 4;
constexpr int kNumOutputChannels = 2 * kNumOutputPairs;
// Time constant of every glide, in seconds.
constexpr double kGlideSeconds = 0.005;

// Each band's parameters, low band first.
struct BandParams
{
  EParams gain, on, out;
};
constexpr BandParams kBandParams[kNumBands] = {
  {kGainLow, kLowOn, kLowOut}, {kGainMid, kMidOn, kMidOut}, {kGainHigh, kHighOn, kHighOut}};

// Each crossover's parameters, the low one (below the mid band) first.
struct CrossoverParams
{
  EParams freq, slope;
};
constexpr CrossoverParams kCrossoverParams[kNumCrossovers] = {{kLowFreq, kLowSlope}, {kHighFreq, kHighSlope}};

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
  // [audio thread, lock held by the caller] Two inputs, kNumOutputChannels outputs (kNumOutputPairs stereo pairs).
  void ProcessDoubleReplacing(double** inputs, double** outputs, int nFrames) override;
  // [main thread] The editor window has opened.
  void OnGUIOpen() override;
  // [takes the lock] Activation starts every filter from silence.
  void OnActivate(bool active) override;

private:
  // Builds the editor object with its background and controls.
  IGraphics* MakeEditor();
  void ApplyParamChange(int paramIdx);

  // One crossover's filters: a (low band / high band) and b (mid band edge) of
  // orders 4 and 8, its slope, frequency and glide, the (capped) cutoff the
  // crossover stands at, and the cutoff each order's pair was last designed
  // at. A design costs far more than a block of short audio, so a pair is
  // designed only when it is about to run and stands elsewhere; a design
  // depends on nothing but the order and the cutoff, so a late design is the
  // same as an early one.
  struct Crossover
  {
    Dsp::PoleFilter& a4;
    Dsp::PoleFilter& b4;
    Dsp::PoleFilter& a8;
    Dsp::PoleFilter& b8;
    int& slope;
    int& freqHz;
    ParamSmoother& smoother;
    double cutoff = std::numeric_limits<double>::quiet_NaN();  // none before the first
    double designed[2] = {cutoff, cutoff};                     // order 4, order 8

    // The pair that runs at the current slope.
    Dsp::CascadeFilter& RunningA() const { return slope == 0 ? a4 : a8; }
    Dsp::CascadeFilter& RunningB() const { return slope == 0 ? b4 : b8; }
  };
  // One band's processing state.
  struct Band
  {
    bool& on;
    ParamSmoother& gain;
    int& out;  // 0 main output, 1.. outputs 1..; anything else the main output
  };
  // Moves a crossover to a cutoff and designs its running pair there.
  static void MoveCrossover(Crossover& x, double cutoff);
  // Designs the running pair at the crossover's cutoff unless it stands there.
  static void DesignRunningPair(Crossover& x);
  // A crossover's target, and its cutoff, from its frequency in Hz.
  void SetCrossover(Crossover& x);
  // One glide step of a crossover; while it moves, its filters follow.
  static void GlideCrossover(Crossover& x);
  // Room for blocks of `frames` (main thread); keeps the old room when there is no more memory.
  void SizeScratch(size_t frames);

  // Crossover cutoffs at or above half the sample rate would give unstable
  // designs, and High Freq reaches 18 kHz, above half of the lower rates. They
  // are held at 0.45 of it, not just below 0.5: there a glide still moves
  // without loud transients (closer to Nyquist the filters' inner states grow huge).
  static constexpr double kMaxCutoff = 0.45;
  static double Capped(double cutoff) { return cutoff < kMaxCutoff ? cutoff : kMaxCutoff; }
  static void Design(Dsp::PoleFilter& filter, int order, double cutoff)
  {
    Dsp::Spec spec;
    spec.order = order;
    spec.sampleRate = 1.0;
    spec.cutoffFrequency = Capped(cutoff);
    filter.Setup(spec);
  }

  // Processing state, written under the instance lock by OnParamChange and Reset.
  bool mLowOn, mMidOn, mHighOn;
  int mLowOut, mMidOut, mHighOut;  // see Band::out
  int mLowFreq, mHighFreq;         // Hz
  int mLowSlope, mHighSlope;       // 0: 24 dB/oct, otherwise 48 dB/oct
  int mSampleRateInt;              // Hz, truncated
  double mMix;                     // 0..1
  bool mBypass;

  Dsp::ButterLowPass<4, 2> mLowBandLP4;
  Dsp::ButterLowPass<8, 2> mLowBandLP8;
  Dsp::ButterHighPass<4, 2> mHighBandHP4;
  Dsp::ButterHighPass<8, 2> mHighBandHP8;
  Dsp::ButterLowPass<4, 2> mMidBandLP4;
  Dsp::ButterLowPass<8, 2> mMidBandLP8;
  Dsp::ButterHighPass<4, 2> mMidBandHP4;
  Dsp::ButterHighPass<8, 2> mMidBandHP8;

  // One glide per parameter index, though only the band gains and the
  // crossover frequencies ever move: a glide is found by its parameter's
  // index; the other ten are never stepped and their targets never set.
  ParamSmoother mSmoothers[kNumParams];

  Crossover mLow{mLowBandLP4, mMidBandHP4, mLowBandLP8, mMidBandHP8, mLowSlope, mLowFreq, mSmoothers[kLowFreq]};
  Crossover mHigh{mHighBandHP4, mMidBandLP4, mHighBandHP8, mMidBandLP8, mHighSlope, mHighFreq, mSmoothers[kHighFreq]};

  // The smoothing coefficient of the last block length and rate: blocks per second and exp() of them.
  int mCoeffBlocksPerSecond = -1;
  double mCoeff = 0.0;

  // The audio routine's interleaved scratch: dry input, then each band,
  // mScratchFrames frames each. Longer blocks run through it in slices.
  static constexpr size_t kDefaultScratchFrames = 1024;
  static constexpr size_t kScratchBuffers = 1 + kNumBands;
  std::vector<double> mScratch;
  size_t mScratchFrames = 0;

  // The members above by band and by crossover, in the order of kBandParams
  // and kCrossoverParams.
  const Band mBands[kNumBands] = {{mLowOn, mSmoothers[kGainLow], mLowOut},
                                  {mMidOn, mSmoothers[kGainMid], mMidOut},
                                  {mHighOn, mSmoothers[kGainHigh], mHighOut}};
  Crossover* const mCrossovers[kNumCrossovers] = {&mLow, &mHigh};

  friend struct TalvorVeskarProbe;  // tests read the processing state
};
