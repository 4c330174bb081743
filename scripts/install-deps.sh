#!/usr/bin/env bash
# Installs everything the build, the tools and the tests need, from Debian's packages.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils clang-format
  # the names' check and renaming (scripts/check-naming.sh, scripts/rename-identifiers.sh)
  clang-tidy clang-tools python3 python3-yaml
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libstb-dev fonts-roboto-unhinted
  libx11-dev libxext-dev xvfb xauth
  libxtst-dev libxres-dev
  zlib1g-dev libasound2-dev
  # the DAW test and scripts/try-in-qtractor.sh: Qtractor on Xvfb with a dummy JACK server
  qtractor jackd2 xdotool x11-utils imagemagick
  # the Ardour test: Ardour's headless Lua session tool, ardour7-lua, with its dummy audio backend
  ardour
  # Peer compressors for bench_plugin's side-by-side timing, through its small LV2 host.
  lv2-dev liblilv-dev lsp-plugins-lv2 x42-plugins
  # the LV2 bundle's checks: lv2_validate (lv2-dev) runs sord_validate (sordi); lv2info (lilv-utils)
  sordi lilv-utils
  # trying the LV2 bundle and its editor by hand
  jalv
  # the Windows build, cross-compiled, and its tests under wine
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine
  # the kernels' accuracy tests (correctly rounded references)
  libmpfr-dev
  # the aarch64 build of the core and its tests, run under qemu-user
  g++-aarch64-linux-gnu libc6-dev-arm64-cross qemu-user
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
