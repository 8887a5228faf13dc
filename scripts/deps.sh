#!/usr/bin/env bash
# Installs the Debian packages a group of tasks needs: build, test, windows.
# Usage: scripts/deps.sh build [test] [windows]
set -euo pipefail

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

build_pkgs=(cmake make g++ pkg-config libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
  libx11-dev fonts-liberation)
test_pkgs=(googletest libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev x11-utils python3-cairo
  juce-modules-source libasound2-dev libcurl4-gnutls-dev libgtk-3-dev libwebkit2gtk-4.0-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libxcomposite-dev libfreetype-dev libglu1-mesa-dev)
windows_pkgs=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev dpkg-dev
  wine wine64 wine32:i386)

deb_src_file=/etc/apt/sources.list.d/debian-src.sources
need_update=0

pkgs=()
for group in "$@"; do
  case "$group" in
    build) pkgs+=("${build_pkgs[@]}") ;;
    test) pkgs+=("${test_pkgs[@]}") ;;
    windows)
      if ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
        need_update=1
      fi
      # libpng for the Windows modules is built from Debian's own source package.
      if [ ! -f "$deb_src_file" ]; then
        printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" "Suites: bookworm bookworm-updates" \
          "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
          as_root tee "$deb_src_file" >/dev/null
        need_update=1
      fi
      pkgs+=("${windows_pkgs[@]}")
      ;;
    *) echo "unknown group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  as_root apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
