#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine: the test emulator of the
# MinGW trees. The Wine prefix is the folder "wine" of the build tree the
# program belongs to (TV_WINEPREFIX overrides it) and is made on first use.
# Usage: scripts/wine-run.sh win64|win32 PROGRAM.exe [ARGS...]
set -euo pipefail

arch="${1:?win64 or win32}"
shift
prog="${1:?program}"
case "$arch" in
  win64) loader=/usr/lib/wine/wine64 ;;
  win32) loader=/usr/lib/wine/wine ;;
  *) echo "unknown Wine architecture: $arch" >&2; exit 2 ;;
esac
[ -x "$loader" ] || { echo "$loader missing: run scripts/deps.sh windows" >&2; exit 2; }

prefix="${TV_WINEPREFIX:-}"
if [ -z "$prefix" ]; then
  dir="$(cd "$(dirname "$prog")" && pwd)"
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
  [ -f "$dir/CMakeCache.txt" ] || { echo "no build tree above $prog" >&2; exit 2; }
  prefix="$dir/wine"
fi

export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -f "$prefix/.tv-ready" ]; then
  # One test makes the prefix; the others wait for it. No Mono or Gecko:
  # nothing here needs them, and their installers would ask.
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.tv-ready" ]; then
    WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot --init >/dev/null 2>&1
    # No window manager runs under Xvfb; Wine would wait two seconds for one
    # at every top-level window it hides.
    "$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    "$(dirname "$loader")/wineserver" -w
    touch "$prefix/.tv-ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec "$loader" "$@"
