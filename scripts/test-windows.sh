#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in and its host-level suites (conformance included) with mingw-w64
# and runs them under 64-bit wine, headless: a private wine prefix inside the build folder and a
# private Xvfb display for the window tests. Called by test.sh; prints the time it took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/windows-tests"
jobs="$(nproc 2>/dev/null || echo 2)"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
started=$SECONDS

mkdir -p "$build/wineprefix"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"

rm -f "$build/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$build/display" >/dev/null 2>&1 &
xvfb=$!
stop() {
  "$wineserver" -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
}
trap stop EXIT
for _ in $(seq 100); do [ -s "$build/display" ] && break; sleep 0.1; done
[ -s "$build/display" ] || { echo "test-windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$build/display")"

# The first wine process of a fresh wineserver starts background services that keep the caller's
# output pipe open, so tests would look hung: start the services once, quietly, and keep the server
# up until the end.
"$wineserver" -p
"$wine" wineboot -i </dev/null >/dev/null 2>&1

# The Linux release build (test.sh builds it first) renders the audio the Windows build must match.
native=""
[ -x "$root/build/release/tests/audio-match/orvane_audio_print" ] && native="$root/build/release"

echo "== windows: configure and build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=OFF \
  -DORVANE_WINEPREFIX="$WINEPREFIX" -DORVANE_NATIVE_BUILD_DIR="$native" >/dev/null
cmake --build "$build" -j "$jobs"
echo "== windows: test under wine"
# A wine process that fails to start (seen once in several hundred runs, with no output) gets one more try;
# the Linux suites run the same tests without one.
(cd "$build" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2)
echo "== windows: done in $((SECONDS - started)) s"
