#!/usr/bin/env bash
# Builds the Windows x64 and x86 modules with MinGW-w64 (presets win64 and
# win32), checks what they export and import, and runs the cross-built tests
# under Wine on a headless X server: the unit tests of the layers and the
# Windows host tests (the module through LoadLibrary, its audio, its state,
# its editor in a real window).
#
# The trees go to build/win64 and build/win32, the modules to build/x64 and
# build/x86; TV_WIN_BUILD_ROOT puts all of it under another folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build test windows
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
root="${TV_WIN_BUILD_ROOT:-build}"
mkdir -p "$root"
root="$(cd "$root" && pwd)"

# Exports: exactly the three entry points. Imports: system libraries only,
# no MinGW runtime (libgcc, libstdc++, libwinpthread) beside the module.
check_module() {
  local objdump="$1" module="$2" exports imports bad
  exports="$("$objdump" -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
  imports="$("$objdump" -p "$module" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
  echo "exports: $exports"
  echo "imports: $imports"
  [ "$exports" = "ExitDll GetPluginFactory InitDll " ] || { echo "unexpected exports" >&2; return 1; }
  bad="$(printf '%s\n' $imports | grep -viE '^(kernel32|user32|gdi32|msvcrt|ucrtbase|advapi32|shell32|ole32|comdlg32|wininet|api-ms-win-crt-.*)\.dll$' || true)"
  [ -z "$bad" ] || { echo "not a system library: $bad" >&2; return 1; }
}

status=0
for preset in win64 win32; do
  echo "=== $preset ==="
  dir="$root/$preset"
  case "$preset" in
    win64) objdump=x86_64-w64-mingw32-objdump dist=x64 ;;
    win32) objdump=i686-w64-mingw32-objdump dist=x86 ;;
  esac
  cmake --preset "$preset" -B "$dir" -DTV_WIN_DIST_DIR="$root"
  cmake --build "$dir" -j"$jobs"
  check_module "$objdump" "$root/$dist/TalvorVeskar.vst3" || status=1

  # The tree's Wine prefix, made before the tests list themselves through it.
  # Its server (and with it Wine's desktop process) lives for this display
  # only: kept running between the tests, ended with them.
  TV_WINEPREFIX="$dir/wine" scripts/wine-run.sh "$preset" cmd.exe /c exit 0
  WINEPREFIX="$dir/wine" /usr/lib/wine/wineserver -k 2>/dev/null || true
  WINEPREFIX="$dir/wine" TV_WINEPREFIX="$dir/wine" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    /usr/lib/wine/wineserver -p30 || true
    scripts/wine-run.sh "$1" cmd.exe /c exit 0  # Wine'"'"'s services up before the first test
    # Wine itself now and then dies while starting many programs at once in one
    # prefix; a test that crashed is run once more before it counts as failed.
    ctest --test-dir "$2" -j"$3" --output-on-failure --timeout 600 --repeat until-pass:2
    rc=$?
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    exit $rc' run-tests "$preset" "$dir" "$jobs" || status=1
done
exit $status
