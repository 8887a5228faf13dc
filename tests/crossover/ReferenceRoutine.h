#pragma once
// The audio routine written out step by step over whole interleaved buffers,
// one per band and per output pair, each step finished before the next: the
// input split by the crossovers, bands scaled and switched, summed per route,
// bypass, mix and dry share, then deinterleaved. The plug-in's own routine
// fuses these steps; every output sample must still be bit-identical to this one.

#include "Probe.h"
#include "tests/dsp/reference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

// Both references spell out the low, mid and high bands and their two crossovers.
static_assert(kNumBands == 3 && kNumCrossovers == 2, "the references are written out for three bands");

inline void ReferenceRoutine(TalvorVeskarProbe& p, double** inputs, double** outputs, int n)
{
  const size_t len = 2 * static_cast<size_t>(n > 0 ? n : 0);
  std::vector<double> dry(len);
  std::vector<std::vector<double>> outs(kNumOutputPairs, std::vector<double>(len, 0.0));

  if (n > 0)
  {
    const double c = std::exp(-1.0 / (static_cast<double>(p.SampleRateInt() / n) * kGlideSeconds));
    for (int i = 0; i < kNumParams; ++i) p.Smoother(i).mCoeff = c;
  }
  for (size_t i = 0; i < len / 2; ++i)
  {
    dry[2 * i] = inputs[0][i];
    dry[2 * i + 1] = inputs[1][i];
  }
  std::vector<double> low = dry, mid = dry, high = dry;

  auto step = [](ParamSmoother& s) {
    if (s.mCurrent == s.mTarget) return false;
    s.mCurrent = (1.0 - s.mCoeff) * s.mTarget + s.mCurrent * s.mCoeff;
    return true;
  };
  // Each glide steps, and all eight filters are designed at the glides'
  // values, every block. A change designs at its target and the next glide,
  // before any audio, at its value, so this is what the filters hold when
  // every design is made: the reference leaves none out, whatever the
  // plug-in's own changes skipped.
  for (const CrossoverParams& x : kCrossoverParams) step(p.Smoother(x.freq));
  const double lowX = p.Smoother(kLowFreq).mCurrent;
  p.Design(p.LowBandLP4(), 4, lowX);
  p.Design(p.MidBandHP4(), 4, lowX);
  p.Design(p.LowBandLP8(), 8, lowX);
  p.Design(p.MidBandHP8(), 8, lowX);
  const double highX = p.Smoother(kHighFreq).mCurrent;
  p.Design(p.HighBandHP4(), 4, highX);
  p.Design(p.MidBandLP4(), 4, highX);
  p.Design(p.HighBandHP8(), 8, highX);
  p.Design(p.MidBandLP8(), 8, highX);
  const size_t frames = len / 2;
  if (p.LowSlope() == 0)
  {
    p.LowBandLP4().ProcessII(frames, low.data(), 0);
    p.MidBandHP4().ProcessII(frames, mid.data(), 0);
  }
  else
  {
    p.LowBandLP8().ProcessII(frames, low.data(), 0);
    p.MidBandHP8().ProcessII(frames, mid.data(), 0);
  }
  if (p.HighSlope() == 0)
  {
    p.HighBandHP4().ProcessII(frames, high.data(), 0);
    p.MidBandLP4().ProcessII(frames, mid.data(), 0);
  }
  else
  {
    p.HighBandHP8().ProcessII(frames, high.data(), 0);
    p.MidBandLP8().ProcessII(frames, mid.data(), 0);
  }
  // A filter whose delay state went non-finite in this block starts the next from silence.
  if (frames)
  {
    Dsp::CascadeFilter* ran[4] = {
      p.LowSlope() == 0 ? static_cast<Dsp::CascadeFilter*>(&p.LowBandLP4()) : &p.LowBandLP8(),
      p.LowSlope() == 0 ? static_cast<Dsp::CascadeFilter*>(&p.MidBandHP4()) : &p.MidBandHP8(),
      p.HighSlope() == 0 ? static_cast<Dsp::CascadeFilter*>(&p.HighBandHP4()) : &p.HighBandHP8(),
      p.HighSlope() == 0 ? static_cast<Dsp::CascadeFilter*>(&p.MidBandLP4()) : &p.MidBandLP8()};
    for (Dsp::CascadeFilter* f : ran) f->ClearIfNotFinite();
  }

  std::vector<double>* bands[kNumBands] = {&low, &mid, &high};
  const bool on[kNumBands] = {p.LowOn(), p.MidOn(), p.HighOn()};
  const int routes[kNumBands] = {p.LowOut(), p.MidOut(), p.HighOut()};
  for (int b = 0; b < kNumBands; ++b)
  {
    ParamSmoother& gain = p.Smoother(kBandParams[b].gain);
    if (on[b])
    {
      step(gain);
      for (double& s : *bands[b]) s *= gain.mCurrent;
    }
    else
      bands[b]->assign(len, 0.0);
  }
  for (int b = 0; b < kNumBands; ++b)
  {
    // Routes that name no output pair go to the main output.
    std::vector<double>& dest = outs[routes[b] >= 1 && routes[b] < kNumOutputPairs ? routes[b] : 0];
    for (size_t i = 0; i < len; ++i) dest[i] += (*bands[b])[i];
  }
  if (p.Bypass())
    for (std::vector<double>& o : outs) o = dry;
  const double m = p.Mix();
  for (double& s : dry) s *= 1.0 - m;
  for (std::vector<double>& o : outs)
    for (double& s : o) s *= m;
  for (size_t i = 0; i < len; ++i) outs[0][i] += dry[i];
  for (int k = 0; k < kNumOutputPairs; ++k)
    for (size_t i = 0; i < frames; ++i)
    {
      outputs[2 * k][i] = outs[k][2 * i];
      outputs[2 * k + 1][i] = outs[k][2 * i + 1];
    }
}

// ---------------------------------------------------------------------------
// The whole instance as a host sees it, written out from what each parameter,
// the set-up and the process call do, with nothing of the plug-in's own
// processing: parameter values as they arrive,
// the set-up, the host bypass, long blocks in slices, 32-bit buffers, and the
// routine over filters of its own. The filters only borrow the library's
// design; their arithmetic is the literal one of tests/dsp/reference.h on the
// path asked for, or the library's second path itself (kLibraryRamped), so
// that path can be followed through whole histories on any build.

enum class FilterPath
{
  kPlain,
  kRamped,
  kLibraryRamped
};

class ReferenceInstance
{
public:
  // A fresh instance: the defaults applied at 44.1 kHz, no set-up yet.
  ReferenceInstance(const IPlugBase& params, FilterPath path) : mParams(params), mPath(path)
  {
    for (int i = 0; i < kNumParams; ++i) Changed(i);
  }

  // setupProcessing
  void Setup(double sampleRate, int maxBlock)
  {
    mBlockSize = std::min(maxBlock, 1 << 16);
    mHostBypass = false;
    mRate = IParam::TruncToInt(sampleRate);
    for (int c = 0; c < kNumCrossovers; ++c) SetCrossover(c, mParams.GetParam(kCrossoverParams[c].freq)->Int());
  }

  // A parameter took the value the instance's parameter now holds.
  void Changed(int idx)
  {
    const IParam* p = mParams.GetParam(idx);
    if (!p) return;
    const double v = p->Value();
    for (int b = 0; b < kNumBands; ++b)
    {
      if (idx == kBandParams[b].gain) mGlide[idx].target = p->DBToAmp();
      if (idx == kBandParams[b].on) mOn[b] = v != 0.0;
      if (idx == kBandParams[b].out) mRoute[b] = IParam::TruncToInt(v);
    }
    for (int c = 0; c < kNumCrossovers; ++c)
    {
      if (idx == kCrossoverParams[c].slope) mSlope[c] = IParam::TruncToInt(v);
      if (idx == kCrossoverParams[c].freq) SetCrossover(c, IParam::TruncToInt(v));
    }
    if (idx == kDryWet) mMix = p->GetNormalized();
    if (idx == kBypass) mBypass = v != 0.0;
  }

  void SetHostBypass(bool on) { mHostBypass = on; }

  // process(): channel pointers as the host hands them, all four output pairs connected.
  template <class Sample>
  void Process(int frames, Sample* const* in, Sample* const* out)
  {
    if (frames < 0) return;
    if (mBlockSize == 0)
    {
      for (int c = 0; c < kNumOutputChannels; ++c) std::fill(out[c], out[c] + frames, Sample(0));
      return;
    }
    int offset = 0;
    do {
      const int n = std::min(frames - offset, mBlockSize);
      std::array<std::vector<double>, 2> x;
      std::array<std::vector<double>, kNumOutputChannels> y;
      for (int c = 0; c < 2; ++c) x[c].assign(in[c] + offset, in[c] + offset + n);
      for (auto& ch : y) ch.assign(static_cast<size_t>(n), 0.0);
      if (mHostBypass)
      {
        y[0] = x[0];
        y[1] = x[1];
      }
      else
      {
        double* xp[2] = {x[0].data(), x[1].data()};
        double* yp[kNumOutputChannels];
        for (int c = 0; c < kNumOutputChannels; ++c) yp[c] = y[c].data();
        Routine(xp, yp, n);
      }
      for (int c = 0; c < kNumOutputChannels; ++c)
        for (int i = 0; i < n; ++i) out[c][offset + i] = static_cast<Sample>(y[c][static_cast<size_t>(i)]);
      offset += n;
    } while (offset < frames);
  }

  // Blocks in which a crossover's glide stepped without moving: it is stuck
  // short of its target and redesigns at the same cutoff.
  int StuckGlideSteps() const { return mStuckSteps; }
  bool AtRest() const
  {
    for (const Glide& g : mGlide)
      if (g.current != g.target) return false;
    return true;
  }
  // The design a crossover's filter of this order and role runs with (a: low or
  // high band, b: mid band edge).
  const Dsp::Cascade& Design(int crossover, int order, bool midEdge) const { return Filter(crossover, order, midEdge); }

private:
  struct Glide
  {
    double current = 0.0, coeff = 0.0, target = 0.0;
  };
  // Per crossover: low-pass/high-pass of orders 4 and 8; design holders, and
  // on the second library path the filters that run.
  struct Bank
  {
    Dsp::ButterLowPass<4, 2> lp4;
    Dsp::ButterLowPass<8, 2> lp8;
    Dsp::ButterHighPass<4, 2> hp4;
    Dsp::ButterHighPass<8, 2> hp8;
    dsptest::PlainReference plain[4] = {dsptest::PlainReference(2), dsptest::PlainReference(2),
                                        dsptest::PlainReference(2), dsptest::PlainReference(2)};
    dsptest::RampedReference<double> ramped[4];
  };

  static constexpr double kMaxCutoff = 0.45;
  static void DesignAt(Dsp::PoleFilter& f, int order, double cutoff)
  {
    Dsp::Spec spec;
    spec.order = order;
    spec.sampleRate = 1.0;
    spec.cutoffFrequency = cutoff < kMaxCutoff ? cutoff : kMaxCutoff;
    f.Setup(spec);
  }
  // Low crossover: the low band's low-pass, the mid band's high-pass; high
  // crossover: the high band's high-pass, the mid band's low-pass.
  Dsp::CascadeFilter& Filter(int crossover, int order, bool midEdge) const
  {
    Bank& b = *mBanks[crossover];
    const bool lowPass = (crossover == 0) != midEdge;
    if (lowPass) return order == 4 ? static_cast<Dsp::CascadeFilter&>(b.lp4) : b.lp8;
    return order == 4 ? static_cast<Dsp::CascadeFilter&>(b.hp4) : b.hp8;
  }
  void DesignCrossover(int crossover, double cutoff)
  {
    for (int order : {4, 8})
      for (bool midEdge : {false, true})
        DesignAt(static_cast<Dsp::PoleFilter&>(Filter(crossover, order, midEdge)), order, cutoff);
  }
  void SetCrossover(int crossover, int hz)
  {
    if (mRate <= 0) return;
    const double cutoff = static_cast<double>(hz) / static_cast<double>(mRate);
    mGlide[kCrossoverParams[crossover].freq].target = cutoff;
    DesignCrossover(crossover, cutoff);
  }
  bool Step(Glide& g)
  {
    if (g.current == g.target) return false;
    g.current = (1.0 - g.coeff) * g.target + g.current * g.coeff;
    return true;
  }
  void Run(int crossover, bool midEdge, size_t frames, double* buf)
  {
    const int order = mSlope[crossover] == 0 ? 4 : 8;
    Dsp::CascadeFilter& f = Filter(crossover, order, midEdge);
    const int slot = (order == 8 ? 2 : 0) + (midEdge ? 1 : 0);
    Bank& b = *mBanks[crossover];
    switch (mPath)
    {
      case FilterPath::kPlain:
        b.plain[slot].Process(f, frames, buf);
        b.plain[slot].ClearIfNotFinite();
        break;
      case FilterPath::kRamped:
        b.ramped[slot].Process(f, frames, buf);
        b.ramped[slot].ClearIfNotFinite();
        break;
      case FilterPath::kLibraryRamped:
        f.ProcessRamped(frames, buf);
        f.ClearIfNotFinite();
        break;
    }
  }

  void Routine(double** inputs, double** outputs, int n)
  {
    const size_t frames = static_cast<size_t>(n), len = 2 * frames;
    if (n > 0)
    {
      const double c = std::exp(-1.0 / (static_cast<double>(mRate / n) * kGlideSeconds));
      for (Glide& g : mGlide) g.coeff = c;
    }
    std::vector<double> dry(len);
    for (size_t i = 0; i < frames; ++i)
    {
      dry[2 * i] = inputs[0][i];
      dry[2 * i + 1] = inputs[1][i];
    }
    std::vector<double> low = dry, mid = dry, high = dry;
    std::vector<std::vector<double>> outs(kNumOutputPairs, std::vector<double>(len));
    for (int x = 0; x < kNumCrossovers; ++x)
    {
      Glide& g = mGlide[kCrossoverParams[x].freq];
      const double before = g.current;
      if (Step(g))
      {
        mStuckSteps += g.current == before;
        DesignCrossover(x, g.current);
      }
    }
    Run(0, false, frames, low.data());
    Run(0, true, frames, mid.data());
    Run(1, false, frames, high.data());
    Run(1, true, frames, mid.data());

    std::vector<double>* bands[kNumBands] = {&low, &mid, &high};
    for (int b = 0; b < kNumBands; ++b)
    {
      Glide& gain = mGlide[kBandParams[b].gain];
      if (mOn[b])
      {
        Step(gain);
        for (double& s : *bands[b]) s *= gain.current;
      }
      else
        bands[b]->assign(len, 0.0);
    }
    for (int b = 0; b < kNumBands; ++b)
    {
      std::vector<double>& dest = outs[mRoute[b] >= 1 && mRoute[b] < kNumOutputPairs ? mRoute[b] : 0];
      for (size_t i = 0; i < len; ++i) dest[i] += (*bands[b])[i];
    }
    if (mBypass)
      for (std::vector<double>& o : outs) o = dry;
    for (double& s : dry) s *= 1.0 - mMix;
    for (std::vector<double>& o : outs)
      for (double& s : o) s *= mMix;
    for (size_t i = 0; i < len; ++i) outs[0][i] += dry[i];
    for (int k = 0; k < kNumOutputPairs; ++k)
      for (size_t i = 0; i < frames; ++i)
      {
        outputs[2 * k][i] = outs[k][2 * i];
        outputs[2 * k + 1][i] = outs[k][2 * i + 1];
      }
  }

  const IPlugBase& mParams;
  FilterPath mPath;
  int mRate = IParam::TruncToInt(44100.0);
  int mBlockSize = 0;
  bool mHostBypass = false;
  Glide mGlide[kNumParams];
  bool mOn[kNumBands] = {};
  int mRoute[kNumBands] = {};
  int mSlope[kNumCrossovers] = {};
  double mMix = 0.0;
  bool mBypass = false;
  std::unique_ptr<Bank> mBanks[kNumCrossovers] = {std::make_unique<Bank>(), std::make_unique<Bank>()};
  int mStuckSteps = 0;
};
