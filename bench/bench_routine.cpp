// The whole VST 3 path as a host calls it: process() on the built module with
// 32-bit buffers, all four output buses connected, white noise; every rate,
// block size and slope, with the glides
//   AtRest             exactly on their targets (checked on the plug-in class),
//   GlideStuck         after a second of ordinary blocks at the defaults, some
//                      glide stuck a few ulps short of its target (listed only
//                      where that happens; elsewhere it would be AtRest again),
//   LowFreqEveryBlock  a new Low Freq from the host before every block (the
//                      parameter call is timed with the block).
// Besides, the audio routine alone on the plug-in class with 64-bit buffers,
// at rest, to tell the adapter's share from the routine's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "Vst3Session.h"

namespace bench
{
namespace
{

const char* GlidesName(Glides g)
{
  switch (g)
  {
    case Glides::kAtRest: return "AtRest";
    case Glides::kSettled: return "GlideStuck";
    case Glides::kLowFreqEveryBlock: return "LowFreqEveryBlock";
  }
  return "";
}

std::string Name(const char* path, const Case& c)
{
  const int hz = static_cast<int>(c.rate);
  std::string khz = std::to_string(hz / 1000);
  if (hz % 1000) khz += "." + std::to_string(hz % 1000 / 100);
  return std::string(path) + "/" + khz + "k/" + std::to_string(c.slope) + "dB/" + GlidesName(c.glides) + "/" +
         std::to_string(c.frames);
}

void BM_Vst3(benchmark::State& state, Case c)
{
  Session s;
  s.Prepare(c);
  for (auto _ : state)
  {
    s.Block();
    benchmark::DoNotOptimize(s.Out32(0).data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, c.frames);
}

void BM_Routine64(benchmark::State& state, Case c)
{
  Session s(std::make_unique<TalvorVeskar>(IPlugInstanceInfo()));
  s.Prepare(c);
  std::vector<double> x = Noise(2 * static_cast<size_t>(c.frames)), out(8 * static_cast<size_t>(c.frames));
  double* in[2] = {x.data(), x.data() + c.frames};
  double* outPtr[8];
  for (int ch = 0; ch < 8; ++ch) outPtr[ch] = out.data() + ch * c.frames;
  for (auto _ : state)
  {
    s.Plug()->ProcessDoubleReplacing(in, outPtr, c.frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetPerFrame(state, c.frames);
}

void Register(const char* path, void (*fn)(benchmark::State&, Case), const Case& c)
{
  const std::string name = Name(path, c);
  benchmark::RegisterBenchmark(name.c_str(), [fn, c](benchmark::State& state) { fn(state, c); });
  RatioBases()[name] = {BaselineName(c.frames, c.slope), c.frames};
}

}  // namespace

void RegisterVst3Path()
{
  for (double rate : kRates)
    for (int slope : {24, 48})
      for (Glides glides : {Glides::kAtRest, Glides::kSettled, Glides::kLowFreqEveryBlock})
        for (int frames : kFrames)
        {
          const Case c{rate, frames, slope, glides};
          if (glides != Glides::kLowFreqEveryBlock)
          {
            const bool atRest = GlidesAtRest(c);
            if (glides == Glides::kAtRest && !atRest)
            {
              std::fprintf(stderr, "%s: the glides did not come to rest\n", Name("VST3", c).c_str());
              std::exit(1);
            }
            if (glides == Glides::kSettled && atRest) continue;
          }
          Register("VST3", BM_Vst3, c);
        }
  for (int slope : {24, 48})
    for (int frames : kFrames) Register("Routine64", BM_Routine64, {48000.0, frames, slope, Glides::kAtRest});
}

}  // namespace bench
