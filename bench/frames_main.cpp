// Runs blocks through the whole VST 3 path of the built module, for
// instruction counts under callgrind (scripts/callgrind_frames.sh takes the
// difference of two runs, so set-up and settling cancel out).
//
//   tv_frames FRAMES BLOCKS [SLOPE_DB [RATE [settled|rest|lowfreq]]]
// settled: the defaults after a second of ordinary blocks (what a host meets);
// rest: every glide exactly on its target; lowfreq: a new Low Freq every block.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Vst3Session.h"

int main(int argc, char** argv)
{
  if (argc < 3)
  {
    std::fprintf(stderr, "usage: %s FRAMES BLOCKS [SLOPE_DB [RATE [settled|rest|lowfreq]]]\n", argv[0]);
    return 2;
  }
  bench::Case c{48000.0, std::atoi(argv[1]), 48, bench::Glides::kSettled};
  const long blocks = std::atol(argv[2]);
  if (argc > 3) c.slope = std::atoi(argv[3]);
  if (argc > 4) c.rate = std::atof(argv[4]);
  if (argc > 5)
  {
    if (!std::strcmp(argv[5], "rest"))
      c.glides = bench::Glides::kAtRest;
    else if (!std::strcmp(argv[5], "lowfreq"))
      c.glides = bench::Glides::kLowFreqEveryBlock;
  }
  if (c.frames <= 0 || blocks < 0 || (c.slope != 24 && c.slope != 48)) return 2;
  bench::Session s;
  s.Prepare(c);
  for (long i = 0; i < blocks; ++i) s.Block();
  return 0;
}
