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

pkgs=()
for group in "$@"; do
  case "$group" in
    build) pkgs+=("${build_pkgs[@]}") ;;
    test) pkgs+=("${test_pkgs[@]}") ;;
    windows)
      if ! dpkg --print-foreign-architectures | grep -qx i386; then as_root dpkg --add-architecture i386; fi
      pkgs+=("${windows_pkgs[@]}")
      ;;
    *) echo "unknown group: $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
