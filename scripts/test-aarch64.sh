#!/usr/bin/env bash
# Cross-builds the compressor core and its identity and kernel tests for aarch64 Linux and runs them
# under qemu-user: their recorded hashes are those of the x86-64 builds, so passing shows the same
# bits on a third processor. Called by test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/aarch64-tests"
jobs="$(nproc 2>/dev/null || echo 2)"
started=$SECONDS

echo "== aarch64: configure and build"
cmake -S "$root/tests/aarch64" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"
echo "== aarch64: test under qemu-user"
(cd "$build" && ctest --output-on-failure)
echo "== aarch64: done in $((SECONDS - started)) s"
