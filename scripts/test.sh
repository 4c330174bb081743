#!/usr/bin/env bash
# Checks the format and the names of what changed, then builds and runs every test: the Release suite, the
# AddressSanitizer/UBSan suite, the ThreadSanitizer concurrency tests, the core's tests built for aarch64
# under qemu-user and the Windows x64 build under wine. Installs its own dependencies.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
# Names in what the last commit changed (ORVANE_NAMING_BASE: since another revision).
bash "$root/scripts/check-naming.sh" --changed "${ORVANE_NAMING_BASE:-HEAD~1}"

run_suite() {  # name, ctest arguments..., -- cmake arguments...
  local name="$1"; shift
  local ctest_args=() cmake_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  cmake_args=("$@")
  local dir="$root/build/$name"
  echo "== $name: configure and build"
  cmake -S "$root" -B "$dir" -DORVANE_WERROR=ON "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name: test"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}")
}

run_suite release -- -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=ON
run_suite asan -LE tsan-only -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=address,undefined -DORVANE_BUILD_TESTS=ON \
  -DORVANE_BUILD_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  run_suite tsan -L tsan -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=thread -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF
bash "$root/scripts/test-aarch64.sh"
bash "$root/scripts/test-windows.sh"
echo "All suites passed."
