#!/usr/bin/env bash
# Builds the third-party libraries of the Windows modules for one target with
# the MinGW-w64 cross compilers, as static libraries, into DEST:
#   libpng      from Debian's own source package (apt-get source libpng1.6;
#               needs the deb-src entry that scripts/deps.sh windows adds)
#   GoogleTest  from the sources Debian's googletest package ships
#               in /usr/src/googletest
# zlib comes ready-made from libz-mingw-w64-dev. Nothing else is downloaded.
# A finished DEST (DEST/.complete) is left as it is.
# Usage: scripts/build-deps-mingw.sh x86_64-w64-mingw32|i686-w64-mingw32 DEST
set -euo pipefail

triplet="${1:?target triplet}"
dest="${2:?destination folder}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$triplet" in
  x86_64-w64-mingw32) toolchain="$root/cmake/mingw-x86_64.cmake" ;;
  i686-w64-mingw32) toolchain="$root/cmake/mingw-i686.cmake" ;;
  *) echo "unknown target: $triplet" >&2; exit 2 ;;
esac
[ -f "$dest/.complete" ] && exit 0

jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
mkdir -p "$dest/src"
dest="$(cd "$dest" && pwd)"
sysroot="/usr/$triplet"

# libpng: the source of the same Debian release as the Linux build's libpng-dev.
png_src="$(find "$dest/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
if [ -z "$png_src" ]; then
  if ! (cd "$dest/src" && apt-get source -qq libpng1.6 >"$dest/src/apt-get-source.log" 2>&1); then
    cat "$dest/src/apt-get-source.log" >&2
    echo "apt-get source libpng1.6 failed: run scripts/deps.sh windows (it adds the deb-src entry)" >&2
    exit 1
  fi
  png_src="$(find "$dest/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)"
fi
cmake -S "$png_src" -B "$dest/build/libpng" --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_FRAMEWORK=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_FILES=ON \
  -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a" >/dev/null
cmake --build "$dest/build/libpng" -j"$jobs" >/dev/null
cmake --install "$dest/build/libpng" >/dev/null

# GoogleTest, for the cross-built tests.
cmake -S /usr/src/googletest -B "$dest/build/googletest" --toolchain "$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$dest" \
  -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
cmake --build "$dest/build/googletest" -j"$jobs" >/dev/null
cmake --install "$dest/build/googletest" >/dev/null

[ -f "$dest/lib/libpng16.a" ] || { echo "libpng16.a missing in $dest/lib" >&2; exit 1; }
[ -f "$dest/lib/cmake/GTest/GTestConfig.cmake" ] || { echo "GoogleTest config missing in $dest" >&2; exit 1; }
dsc="$(find "$dest/src" -maxdepth 1 -name 'libpng1.6_*.dsc' | head -n1)"
printf 'libpng %s\ngoogletest %s\n' "$(basename "${dsc:-$png_src}" .dsc)" \
  "$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)" >"$dest/.complete"
