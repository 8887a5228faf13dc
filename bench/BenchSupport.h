#pragma once
// What every benchmark here shares: a repeatable test signal and the
// per-stereo-frame counter.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace bench {

// Uniform noise in -1..1 from a fixed seed, the same on every run.
inline std::vector<double> Noise(size_t samples) {
  std::vector<double> v(samples);
  uint32_t seed = 12345;
  for (double& x : v) {
    seed = seed * 1664525u + 1013904223u;
    x = (static_cast<double>(seed >> 8) / 16777216.0) * 2.0 - 1.0;
  }
  return v;
}

// Items are stereo frames; "per_frame" is the time per stereo frame.
inline void SetPerFrame(benchmark::State& state, int64_t frames) {
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * frames),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace bench
