// Checks the baseline against the plug-in, runs the benchmarks, then prints
// every case as a ratio to its baseline (time per block against time per
// block: the plain crossover loop at the same frames and slope). With
// --benchmark_repetitions the table takes the medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace
{

class RatioReporter : public benchmark::ConsoleReporter
{
public:
  void ReportRuns(std::vector<Run> const& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (Run const& run : runs)
    {
      if (run.iterations == 0 || run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.str();
      if (!mSeconds.count(name)) mOrder.push_back(name);
      if (median || !mMedian.count(name))
        mSeconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (median) mMedian.insert(name);
    }
  }

  void PrintRatios() const
  {
    std::printf("\n%-44s %12s %8s   %s\n", "case", "ns/frame", "ratio", "baseline");
    for (std::string const& name : mOrder)
    {
      auto base = bench::RatioBases().find(name);
      if (base == bench::RatioBases().end()) continue;
      auto baseTime = mSeconds.find(base->second.baseline);
      if (baseTime == mSeconds.end()) continue;
      const double seconds = mSeconds.at(name);
      std::printf("%-44s %12.2f %8.3f   %s\n", name.c_str(), seconds / base->second.frames * 1e9,
                  seconds / baseTime->second, base->second.baseline.c_str());
    }
  }

private:
  std::map<std::string, double> mSeconds;  // per block
  std::set<std::string> mMedian;
  std::vector<std::string> mOrder;
};

}  // namespace

int main(int argc, char** argv)
{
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
