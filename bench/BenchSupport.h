#pragma once
// What every benchmark here shares: a repeatable test signal, the
// per-stereo-frame counter, and the baseline each case is divided by in the
// ratio table at the end of a run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench
{

// Uniform noise in -1..1 from a fixed seed, the same on every run.
inline std::vector<double> Noise(size_t samples)
{
  std::vector<double> v(samples);
  uint32_t seed = 12345;
  for (double& x : v)
  {
    seed = seed * 1664525u + 1013904223u;
    x = (static_cast<double>(seed >> 8) / 16777216.0) * 2.0 - 1.0;
  }
  return v;
}

// Items are stereo frames; "per_frame" is the time per stereo frame.
inline void SetPerFrame(benchmark::State& state, int64_t frames)
{
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// What the cases cover.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};
constexpr int kFrames[] = {32, 64, 128, 512, 2048};

// Benchmark name -> the baseline run its ratio is taken against, and its frames per block.
struct RatioBase
{
  std::string baseline;
  int frames;
};
inline std::map<std::string, RatioBase>& RatioBases()
{
  static std::map<std::string, RatioBase> bases;
  return bases;
}

// The plain crossover loop at the same frames and slope (bench_baseline.cpp).
inline std::string BaselineName(int frames, int slope)
{
  return "Baseline/" + std::to_string(slope) + "dB/" + std::to_string(frames);
}

// Registered from main (they need the module, or must check what they name).
void RegisterBaseline();
void RegisterVst3Path();
// The baseline's band outputs against the plug-in's, bit for bit.
bool BaselineMatchesTheRoutine();

}  // namespace bench
