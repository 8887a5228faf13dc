// Filter costs: design, plain ProcessII, the ramped path and the fused split
// in each of its forms; the split's forms as ratios to the plain crossover
// loop (bench_baseline.cpp) at the same frames and slope.
//
// Every processing benchmark handles one block of `frames` stereo frames per
// iteration; "per_frame" is the time per stereo frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "dsp/Dsp.h"

namespace
{

constexpr double kLowCut = 250.0 / 44100.0;
constexpr double kHighCut = 2500.0 / 44100.0;

Dsp::Spec MakeSpec(int order, double cutoff)
{
  Dsp::Spec spec;
  spec.order = order;
  spec.sampleRate = 1.0;
  spec.cutoffFrequency = cutoff;
  return spec;
}

using bench::Noise;
using bench::SetPerFrame;

// --- design -----------------------------------------------------------------

template <class Filter>
void BM_Design(benchmark::State& state)
{
  Filter filter;
  const int order = static_cast<int>(state.range(0));
  double cutoff = kLowCut;
  for (auto _ : state)
  {
    filter.Setup(MakeSpec(order, cutoff));
    benchmark::DoNotOptimize(filter.Designed(0));
    cutoff = cutoff == kLowCut ? kHighCut : kLowCut;  // a glide redesigns at a new cutoff
  }
}
BENCHMARK_TEMPLATE(BM_Design, Dsp::ButterLowPass<4, 2>)->Arg(4);
BENCHMARK_TEMPLATE(BM_Design, Dsp::ButterLowPass<8, 2>)->Arg(8);
BENCHMARK_TEMPLATE(BM_Design, Dsp::ButterHighPass<4, 2>)->Arg(4);
BENCHMARK_TEMPLATE(BM_Design, Dsp::ButterHighPass<8, 2>)->Arg(8);

// --- the four crossover filters of one slope pair ----------------------------

struct Bank
{
  Dsp::ButterLowPass<4, 2> lp4a, lp4b;
  Dsp::ButterHighPass<4, 2> hp4a, hp4b;
  Dsp::ButterLowPass<8, 2> lp8a, lp8b;
  Dsp::ButterHighPass<8, 2> hp8a, hp8b;

  Bank()
  {
    lp4a.Setup(MakeSpec(4, kLowCut));
    hp4b.Setup(MakeSpec(4, kLowCut));
    hp4a.Setup(MakeSpec(4, kHighCut));
    lp4b.Setup(MakeSpec(4, kHighCut));
    lp8a.Setup(MakeSpec(8, kLowCut));
    hp8b.Setup(MakeSpec(8, kLowCut));
    hp8a.Setup(MakeSpec(8, kHighCut));
    lp8b.Setup(MakeSpec(8, kHighCut));
  }
  // a: low band low-pass, b: high band high-pass, c: mid high-pass, d: mid low-pass
  Dsp::CascadeFilter& A(bool eighth) { return eighth ? static_cast<Dsp::CascadeFilter&>(lp8a) : lp4a; }
  Dsp::CascadeFilter& B(bool eighth) { return eighth ? static_cast<Dsp::CascadeFilter&>(hp8a) : hp4a; }
  Dsp::CascadeFilter& C(bool eighth) { return eighth ? static_cast<Dsp::CascadeFilter&>(hp8b) : hp4b; }
  Dsp::CascadeFilter& D(bool eighth) { return eighth ? static_cast<Dsp::CascadeFilter&>(lp8b) : lp4b; }
};

// args: frames, dB per octave (24 or 48, both crossovers)
template <Dsp::SplitSimd kSimd>
void SplitFused(benchmark::State& state)
{
  if (!Dsp::SplitSimdSupported(kSimd))
  {
    state.SkipWithError("instruction set not available");
    return;
  }
  const size_t frames = static_cast<size_t>(state.range(0));
  const bool eighth = state.range(1) == 48;
  Bank bank;
  const std::vector<double> in = Noise(2 * frames);
  std::vector<double> low(2 * frames), mid(2 * frames), high(2 * frames);
  for (auto _ : state)
  {
    Dsp::SplitProcessII(frames, in.data(), bank.A(eighth), low.data(), bank.B(eighth), high.data(), bank.C(eighth),
                        bank.D(eighth), mid.data(), kSimd);
    benchmark::DoNotOptimize(low.data());
    benchmark::DoNotOptimize(mid.data());
    benchmark::DoNotOptimize(high.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, static_cast<int64_t>(frames));
}

// The same work as four ProcessII calls on copies of the input.
void BM_SplitSequential(benchmark::State& state)
{
  const size_t frames = static_cast<size_t>(state.range(0));
  const bool eighth = state.range(1) == 48;
  Bank bank;
  const std::vector<double> in = Noise(2 * frames);
  std::vector<double> low(2 * frames), mid(2 * frames), high(2 * frames);
  for (auto _ : state)
  {
    low = in;
    mid = in;
    high = in;
    bank.A(eighth).ProcessII(frames, low.data(), 0);
    bank.C(eighth).ProcessII(frames, mid.data(), 0);
    bank.B(eighth).ProcessII(frames, high.data(), 0);
    bank.D(eighth).ProcessII(frames, mid.data(), 0);
    benchmark::DoNotOptimize(low.data());
    benchmark::DoNotOptimize(mid.data());
    benchmark::DoNotOptimize(high.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, static_cast<int64_t>(frames));
}

// One filter, plain ProcessII. args: frames, order
void BM_ProcessII(benchmark::State& state)
{
  const size_t frames = static_cast<size_t>(state.range(0));
  const bool eighth = state.range(1) == 8;
  Bank bank;
  std::vector<double> buf = Noise(2 * frames);
  for (auto _ : state)
  {
    bank.A(eighth).ProcessII(frames, buf.data(), 0);
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, static_cast<int64_t>(frames));
}

// The ramped path (what the Windows builds run), one filter.
void BM_ProcessRamped(benchmark::State& state)
{
  const size_t frames = static_cast<size_t>(state.range(0));
  const bool eighth = state.range(1) == 8;
  Bank bank;
  std::vector<double> buf = Noise(2 * frames);
  for (auto _ : state)
  {
    bank.A(eighth).ProcessRamped(frames, buf.data());
    benchmark::DoNotOptimize(buf.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, static_cast<int64_t>(frames));
}

void SplitArgs(benchmark::internal::Benchmark* b)
{
  for (int slope : {24, 48})
    for (int frames : bench::kFrames) b->Args({frames, slope});
}
void FilterArgs(benchmark::internal::Benchmark* b)
{
  for (int order : {4, 8})
    for (int frames : {64, 512, 4096}) b->Args({frames, order});
}
// The fused split as the plug-in runs it (the widest form available), and each form.
void BM_SplitFused(benchmark::State& state) { SplitFused<Dsp::SplitSimd::kAuto>(state); }
void BM_SplitFusedSse2(benchmark::State& state) { SplitFused<Dsp::SplitSimd::kSse2>(state); }
void BM_SplitFusedAvx(benchmark::State& state) { SplitFused<Dsp::SplitSimd::kAvx>(state); }
void BM_SplitFusedAvx512(benchmark::State& state) { SplitFused<Dsp::SplitSimd::kAvx512>(state); }
BENCHMARK(BM_SplitFused)->Apply(SplitArgs);
BENCHMARK(BM_SplitFusedSse2)->Apply(SplitArgs);
BENCHMARK(BM_SplitFusedAvx)->Apply(SplitArgs);
BENCHMARK(BM_SplitFusedAvx512)->Apply(SplitArgs);

// Every supported form in turn inside each iteration, each on its own bank,
// so that the ratios come from the same moments of one run. Counters: each
// wide form's time over the SSE2 form's, and AVX-512 over AVX.
void BM_SplitFormRatios(benchmark::State& state)
{
  constexpr Dsp::SplitSimd kForms[] = {Dsp::SplitSimd::kSse2, Dsp::SplitSimd::kAvx, Dsp::SplitSimd::kAvx512};
  const size_t frames = static_cast<size_t>(state.range(0));
  const bool eighth = state.range(1) == 48;
  Bank banks[3];
  const std::vector<double> in = Noise(2 * frames);
  std::vector<double> low(2 * frames), mid(2 * frames), high(2 * frames);
  double seconds[3] = {};
  for (auto _ : state)
  {
    for (int f = 0; f < 3; ++f)
    {
      if (!Dsp::SplitSimdSupported(kForms[f])) continue;
      Bank& bank = banks[f];
      const auto start = std::chrono::steady_clock::now();
      Dsp::SplitProcessII(frames, in.data(), bank.A(eighth), low.data(), bank.B(eighth), high.data(), bank.C(eighth),
                          bank.D(eighth), mid.data(), kForms[f]);
      benchmark::DoNotOptimize(low.data());
      benchmark::DoNotOptimize(mid.data());
      benchmark::DoNotOptimize(high.data());
      benchmark::ClobberMemory();
      seconds[f] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  }
  if (seconds[1] > 0) state.counters["avx/sse2"] = seconds[1] / seconds[0];
  if (seconds[2] > 0) state.counters["avx512/sse2"] = seconds[2] / seconds[0];
  if (seconds[2] > 0 && seconds[1] > 0) state.counters["avx512/avx"] = seconds[2] / seconds[1];
}
BENCHMARK(BM_SplitFormRatios)->Apply(SplitArgs);
BENCHMARK(BM_SplitSequential)->Apply(SplitArgs);
const bool kSplitRatios = [] {
  for (const char* name :
       {"BM_SplitFused", "BM_SplitFusedSse2", "BM_SplitFusedAvx", "BM_SplitFusedAvx512", "BM_SplitSequential"})
    for (int slope : {24, 48})
      for (int frames : bench::kFrames)
        bench::RatioBases()[std::string(name) + "/" + std::to_string(frames) + "/" + std::to_string(slope)] =
          bench::RatioBase{bench::BaselineName(frames, slope), frames};
  return true;
}();
BENCHMARK(BM_ProcessII)->Apply(FilterArgs);
BENCHMARK(BM_ProcessRamped)->Apply(FilterArgs);

}  // namespace
