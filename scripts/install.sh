#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and installs the bundle into ~/.vst3/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh build
# A tree of its own: the test command's trees keep their tests.
cmake --preset linux -B build/install -DTV_BUILD_TESTS=OFF -DTV_BUILD_BENCH=OFF
cmake --build build/install -j"$(nproc)"

# Under sudo the bundle still belongs in the invoking user's home.
home="$HOME"
if [ -n "${SUDO_USER:-}" ]; then home="$(getent passwd "$SUDO_USER" | cut -d: -f6)"; fi
mkdir -p "$home/.vst3"
rm -rf "$home/.vst3/TalvorVeskar.vst3"
cp -r build/install/TalvorVeskar.vst3 "$home/.vst3/"
if [ -n "${SUDO_USER:-}" ]; then chown -R "$SUDO_USER": "$home/.vst3/TalvorVeskar.vst3"; fi
echo "Installed $home/.vst3/TalvorVeskar.vst3"
