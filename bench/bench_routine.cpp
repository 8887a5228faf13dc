// The whole audio routine per stereo frame, at rest and while both crossovers
// glide, at 24 and 48 dB/oct. Compared with BM_Reference16 in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "crossover/TalvorVeskar.h"

// Reaches the glide state so a benchmark can keep the crossovers moving.
struct TalvorVeskarProbe
{
  static ParamSmoother& Smoother(TalvorVeskar& plug, int idx) { return plug.mSmoothers[idx]; }
};

namespace {

struct Routine {
  explicit Routine(int frames, bool steep) : n(frames), in(2, std::vector<double>(frames)),
                                             out(8, std::vector<double>(frames)) {
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, frames, 44100.0};
    plug->setupProcessing(setup);
    for (int slope : {kLowSlope, kHighSlope}) {
      plug->GetParam(slope)->Set(steep ? 1.0 : 0.0);
      plug->OnParamChange(slope);
    }
    const std::vector<double> noise = bench::Noise(2 * static_cast<size_t>(frames));
    in[0].assign(noise.begin(), noise.begin() + frames);
    in[1].assign(noise.begin() + frames, noise.end());
    for (int c = 0; c < 2; ++c) inPtr[c] = in[c].data();
    for (int c = 0; c < 8; ++c) outPtr[c] = out[c].data();
    for (int i = 0; i < 2000; ++i) Run();  // every glide at rest
  }
  void Run() { plug->ProcessDoubleReplacing(inPtr, outPtr, n); }
  // Moves both crossovers' glides away from their targets: each block then redesigns eight filters.
  void Unsettle() {
    TalvorVeskarProbe::Smoother(*plug, kLowFreq).mCurrent *= 0.999;
    TalvorVeskarProbe::Smoother(*plug, kHighFreq).mCurrent *= 1.001;
  }

  int n;
  std::unique_ptr<TalvorVeskar> plug = std::make_unique<TalvorVeskar>(IPlugInstanceInfo());
  std::vector<std::vector<double>> in, out;
  double* inPtr[2];
  double* outPtr[8];
};

template <bool kSteep, bool kGliding>
void BM_Routine(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  Routine routine(frames, kSteep);
  for (auto _ : state) {
    if (kGliding) routine.Unsettle();
    routine.Run();
    benchmark::DoNotOptimize(routine.out[0].data());
    benchmark::ClobberMemory();
  }
  bench::SetPerFrame(state, frames);
}

void BM_Routine48AtRest(benchmark::State& s) { BM_Routine<true, false>(s); }
void BM_Routine24AtRest(benchmark::State& s) { BM_Routine<false, false>(s); }
void BM_Routine48Gliding(benchmark::State& s) { BM_Routine<true, true>(s); }
void BM_Routine24Gliding(benchmark::State& s) { BM_Routine<false, true>(s); }
BENCHMARK(BM_Routine48AtRest)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Routine24AtRest)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Routine48Gliding)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_Routine24Gliding)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
