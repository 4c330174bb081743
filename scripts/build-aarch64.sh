#!/usr/bin/env bash
# Cross-builds Orvane.clap for 64-bit ARM Linux (aarch64) with Debian's g++-aarch64-linux-gnu, for ARM
# Linux users; the shipped plug-ins are x86-64 Linux and Windows. The editor needs the target's X11
# libraries: this adds Debian's arm64 architecture to apt and installs libx11-dev:arm64 and
# libxext-dev:arm64 when they are missing (as root or through sudo). Build-time tools run under
# qemu-user. Leaves build/aarch64/Orvane.clap.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/aarch64"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/scripts/install-deps.sh"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
missing=()
for p in libx11-dev:arm64 libxext-dev:arm64; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx arm64 || "${as_root[@]}" dpkg --add-architecture arm64
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target Orvane
echo "aarch64 plug-in: $build/Orvane.clap"
