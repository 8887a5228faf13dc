// The baseline every ratio is taken against: the filtering a crossover
// cannot avoid, as a plain scalar loop. The four cascades of one slope (the
// low band's low-pass, the mid band's high-pass and low-pass, the high band's
// high-pass), both channels, frame by frame, in Direct Form II as the plain
// path computes it, so its band outputs are bit-identical to the plug-in's;
// BaselineMatchesTheRoutine checks that once before the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "Vst3Session.h"
#include "dsp/Dsp.h"

namespace bench
{
namespace
{

// Cascades: 0 low band, 1 and 2 the mid band in order, 3 high band.
template <int S>
class CrossoverLoop
{
public:
  CrossoverLoop(double rate, int lowHz, int highHz)
  {
    const double low = lowHz / static_cast<double>(static_cast<int>(rate));
    const double high = highHz / static_cast<double>(static_cast<int>(rate));
    Dsp::ButterLowPass<2 * S, 2> lp[2];
    Dsp::ButterHighPass<2 * S, 2> hp[2];
    lp[0].Setup(Spec(low));
    hp[0].Setup(Spec(low));
    lp[1].Setup(Spec(high));
    hp[1].Setup(Spec(high));
    const Dsp::Cascade* cascades[4] = {&lp[0], &hp[0], &lp[1], &hp[1]};
    for (int k = 0; k < 4; ++k)
      for (int s = 0; s < S; ++s) mK[k][s] = cascades[k]->Designed(s);
  }

  // As the plug-in does when the host activates it.
  void Clear()
  {
    std::memset(mW1, 0, sizeof(mW1));
    std::memset(mW2, 0, sizeof(mW2));
  }

  void Process(size_t frames, const double* const* in, double* const* low, double* const* mid, double* const* high)
  {
    for (size_t f = 0; f < frames; ++f)
      for (int c = 0; c < 2; ++c)
      {
        const double x = in[c][f];
        low[c][f] = Chain(0, c, x);
        mid[c][f] = Chain(2, c, Chain(1, c, x));
        high[c][f] = Chain(3, c, x);
      }
  }

private:
  static Dsp::Spec Spec(double cutoff)
  {
    Dsp::Spec spec;
    spec.order = 2 * S;
    spec.sampleRate = 1.0;
    spec.cutoffFrequency = cutoff;
    return spec;
  }
  double Chain(int k, int c, double x)
  {
    for (int s = 0; s < S; ++s)
    {
      const Dsp::Coefficients& q = mK[k][s];
      double& w1 = mW1[k][c][s];
      double& w2 = mW2[k][c][s];
      const double w = ((q.a1 * w1 + x) + q.a2 * w2) + 1e-25;
      x = (q.b0 * w + q.b1 * w1) + q.b2 * w2;
      w2 = w1;
      w1 = w;
    }
    return x;
  }

  Dsp::Coefficients mK[4][S];
  double mW1[4][2][S] = {}, mW2[4][2][S] = {};
};

constexpr int kLowHz = 250, kHighHz = 2500;  // the defaults

template <int S>
bool Matches(double rate)
{
  // Each band alone on its own output pair, gains 0 dB, all wet: the pairs
  // carry the bands exactly.
  Session s;
  s.Controller()->setParamNormalized(kLowOut, 1.0 / 3);
  s.Controller()->setParamNormalized(kMidOut, 2.0 / 3);
  s.Controller()->setParamNormalized(kHighOut, 1.0);
  const double steep = S == 4 ? 1.0 : 0.0;
  s.Controller()->setParamNormalized(kLowSlope, steep);
  s.Controller()->setParamNormalized(kHighSlope, steep);
  CrossoverLoop<S> loop(rate, kLowHz, kHighHz);

  // One block longer than the rate puts every glide on its target.
  const int settle = static_cast<int>(rate) + 1;
  constexpr int kFrames = 512;
  std::vector<std::vector<double>> in(2), out(8), band(6);
  auto run = [&](int frames, bool noise) {
    const std::vector<double> x = noise ? Noise(2 * static_cast<size_t>(frames)) : std::vector<double>(2 * frames);
    for (int c = 0; c < 2; ++c) in[c].assign(x.begin() + c * frames, x.begin() + (c + 1) * frames);
    for (auto& ch : out) ch.assign(static_cast<size_t>(frames), -7.0);
    for (auto& ch : band) ch.assign(static_cast<size_t>(frames), -7.0);
    double* inPtr[2] = {in[0].data(), in[1].data()};
    double* outPtr[8];
    for (int c = 0; c < 8; ++c) outPtr[c] = out[c].data();
    double* low[2] = {band[0].data(), band[1].data()};
    double* mid[2] = {band[2].data(), band[3].data()};
    double* high[2] = {band[4].data(), band[5].data()};
    s.Process64(frames, inPtr, outPtr);
    loop.Process(static_cast<size_t>(frames), inPtr, low, mid, high);
  };
  s.Setup(rate, settle, Steinberg::Vst::kSample64);
  run(settle, false);
  s.Setup(rate, kFrames, Steinberg::Vst::kSample64);
  loop.Clear();  // the set-up activates the plug-in again
  for (int block = 0; block < 4; ++block)
  {
    run(kFrames, true);
    for (int c = 0; c < 6; ++c)
      if (std::memcmp(out[c + 2].data(), band[c].data(), sizeof(double) * kFrames) != 0)
      {
        std::fprintf(stderr, "baseline differs from the plug-in at %g Hz, %d dB/oct, output channel %d\n", rate, 12 * S,
                     c + 2);
        return false;
      }
  }
  return true;
}

template <int S>
void BM_Baseline(benchmark::State& state, size_t frames)
{
  CrossoverLoop<S> loop(48000.0, kLowHz, kHighHz);
  const std::vector<double> x = Noise(2 * frames);
  std::vector<double> bands(6 * frames);
  const double* in[2] = {x.data(), x.data() + frames};
  double* low[2] = {&bands[0], &bands[frames]};
  double* mid[2] = {&bands[2 * frames], &bands[3 * frames]};
  double* high[2] = {&bands[4 * frames], &bands[5 * frames]};
  for (auto _ : state)
  {
    loop.Process(frames, in, low, mid, high);
    benchmark::DoNotOptimize(bands.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, static_cast<int64_t>(frames));
}

}  // namespace

bool BaselineMatchesTheRoutine()
{
  for (double rate : kRates)
    if (!Matches<2>(rate) || !Matches<4>(rate)) return false;
  return true;
}

void RegisterBaseline()
{
  for (int frames : kFrames)
  {
    const size_t n = static_cast<size_t>(frames);
    benchmark::RegisterBenchmark(BaselineName(frames, 24).c_str(),
                                 [n](benchmark::State& state) { BM_Baseline<2>(state, n); });
    benchmark::RegisterBenchmark(BaselineName(frames, 48).c_str(),
                                 [n](benchmark::State& state) { BM_Baseline<4>(state, n); });
    for (int slope : {24, 48}) RatioBases()[BaselineName(frames, slope)] = {BaselineName(frames, slope), frames};
  }
}

}  // namespace bench
