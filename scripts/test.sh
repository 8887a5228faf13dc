#!/usr/bin/env bash
# Builds and runs the whole test suite: the release tree, a tree under
# AddressSanitizer and UndefinedBehaviorSanitizer, one under ThreadSanitizer,
# and the Windows x64 and x86 modules with their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

status=0
for preset in linux asan tsan; do
  echo "=== $preset ==="
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs" || status=1
done
scripts/test-windows.sh || status=1
exit $status
