// Checks the baseline against the plug-in, runs the benchmarks, then prints
// every case as a ratio to its baseline (time per block against time per
// block: the plain crossover loop at the same frames and slope).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (Run const& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      mSeconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
      mOrder.push_back(name);
    }
  }

  void PrintRatios() const {
    std::printf("\n%-44s %12s %8s   %s\n", "case", "ns/frame", "ratio", "baseline");
    for (std::string const& name : mOrder) {
      auto base = bench::RatioBases().find(name);
      if (base == bench::RatioBases().end()) continue;
      auto baseTime = mSeconds.find(base->second);
      if (baseTime == mSeconds.end()) continue;
      const double seconds = mSeconds.at(name);
      const size_t slash = name.rfind('/');
      const double frames = std::stod(name.substr(slash + 1));
      std::printf("%-44s %12.2f %8.3f   %s\n", name.c_str(), seconds / frames * 1e9, seconds / baseTime->second,
                  base->second.c_str());
    }
  }

 private:
  std::map<std::string, double> mSeconds;
  std::vector<std::string> mOrder;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!bench::BaselineMatchesTheRoutine()) return 1;
  bench::RegisterBaseline();
  bench::RegisterVst3Path();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
