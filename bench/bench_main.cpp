// Runs the benchmarks, then prints every 512-frame result as a ratio to the
// reference loop at 512 frames (time per block against time per block).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (Run const& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      mSeconds[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

  void PrintRatios() const {
    const char* const kReference = "BM_Reference16/512";
    auto ref = mSeconds.find(kReference);
    if (ref == mSeconds.end()) return;
    std::printf("\nRatio to %s (time per 512-frame block):\n", kReference);
    for (auto const& [name, seconds] : mSeconds) {
      const size_t slash = name.find('/');
      if (slash == std::string::npos || name.compare(slash, 4, "/512") != 0) continue;
      if (name.size() > slash + 4 && name[slash + 4] != '/') continue;
      std::printf("  %-40s %6.3f\n", name.c_str(), seconds / ref->second);
    }
  }

 private:
  std::map<std::string, double> mSeconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
