#!/bin/sh
# Instructions per stereo frame through the whole VST 3 path (the built
# module, 32-bit buffers, four output buses, white noise), under callgrind:
# two runs of tv_frames that differ only in the number of blocks, so loading,
# set-up and settling cancel out.
#
#   scripts/callgrind_frames.sh [FRAMES...]          (default: 32 512)
# Environment: SLOPE (48), RATE (48000), GLIDES (settled, rest or lowfreq;
# default: settled and rest), BIN (build/linux/bench/tv_frames).
set -eu
BIN=${BIN:-build/linux/bench/tv_frames}
SLOPE=${SLOPE:-48}
RATE=${RATE:-48000}
GLIDES=${GLIDES:-settled rest}
[ $# -gt 0 ] || set -- 32 512
[ -x "$BIN" ] || { echo "build $BIN first: cmake --build --preset linux --target tv_frames" >&2; exit 1; }

count() {  # frames blocks glides -> instructions
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$BIN" "$1" "$2" "$SLOPE" "$RATE" "$3" 2>"$out" >/dev/null
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out"
  rm -f "$out"
}

printf '%-8s %-8s %s\n' frames glides instructions/frame
for frames in "$@"; do
  few=$((8192 / frames + 8))
  many=$((few + 65536 / frames + 64))
  for glides in $GLIDES; do
    a=$(count "$frames" "$few" "$glides")
    b=$(count "$frames" "$many" "$glides")
    awk -v a="$a" -v b="$b" -v n=$((many - few)) -v f="$frames" -v g="$glides" \
      'BEGIN { printf "%-8d %-8s %.1f\n", f, g, (b - a) / (n * f) }'
  done
done
