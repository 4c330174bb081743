#!/usr/bin/env bash
# Orvane's LV2 bundle in Ardour, with no display, sound card or JACK: ardour7-lua (Ardour's Lua
# session tool, on its dummy backend) runs roundtrip.lua, which builds a session with the test clip
# on a stereo track and Orvane on it, exports, saves, reopens and exports again. Both exports must
# equal orvane-host's render of the same clip and settings, the second the first sample for sample;
# the saved session must hold Orvane's state chunk, the same bytes orvane-host saves.
#
# usage: run_ardour_test.sh --bundle Orvane.lv2 --uri URI --plugin Orvane.clap --host orvane-host
#                           --tool orvane-daw-tool --workdir DIR
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

while [ $# -gt 0 ]; do
    case "$1" in
        --bundle) bundle="$2"; shift 2 ;;
        --uri) uri="$2"; shift 2 ;;
        --plugin) plugin="$2"; shift 2 ;;
        --host) host="$2"; shift 2 ;;
        --tool) tool="$2"; shift 2 ;;
        --workdir) dir="$2"; shift 2 ;;
        *) echo "run_ardour_test: unknown argument $1" >&2; exit 2 ;;
    esac
done
for v in bundle uri plugin host tool dir; do
    [ -n "${!v:-}" ] || { echo "run_ardour_test: --$v missing" >&2; exit 2; }
done
command -v ardour7-lua >/dev/null || { echo "run_ardour_test: ardour7-lua is not installed (scripts/install-deps.sh)" >&2; exit 1; }
[ -f "$bundle/manifest.ttl" ] || { echo "run_ardour_test: $bundle is not an LV2 bundle" >&2; exit 1; }

log() { echo "[ardour $(date +%H:%M:%S)] $*" >&2; }
failures=0
fail() { log "FAIL: $*"; failures=$((failures + 1)); }
started=$SECONDS

rm -rf "$dir"
mkdir -p "$dir/lv2"
dir="$(cd "$dir" && pwd)"
# Ardour scans every bundle on LV2_PATH (8-12 s for a desktop's worth): ours alone is found at once.
ln -s "$(cd "$bundle" && pwd)" "$dir/lv2/Orvane.lv2"

# Far from the defaults in every parameter that shapes the sound, with values a float port holds
# exactly, so that the host's settings and the chunk it saves are those orvane-host uses.
settings=("Threshold=-30" "Ratio=4" "Attack=5" "Release=80" "Knee=3" "Detector HPF=120" "Stereo Link=50"
          "Mix=75" "Output=1.5" "Mode=1" "Active=1" "Level Match=0")
set_options=()
for s in "${settings[@]}"; do set_options+=(--set "$s"); done

clip_seconds=4
"$tool" clip "$dir/clip.wav" "$clip_seconds" || exit 1
"$host" process "$plugin" "$dir/clip.wav" "$dir/reference.wav" "${set_options[@]}" --state-out "$dir/reference-state.bin" \
    >"$dir/orvane-host.log" 2>&1 || { cat "$dir/orvane-host.log" >&2; fail "orvane-host process"; exit 1; }
"$host" process "$plugin" "$dir/clip.wav" "$dir/default.wav" >>"$dir/orvane-host.log" 2>&1 ||
    { cat "$dir/orvane-host.log" >&2; fail "orvane-host process"; exit 1; }

preset="$(sed -n 's/^<ExportPreset id="\([^"]*\)".*/\1/p' "$here/export-formats/float-wav.preset")"
session="$dir/session"
first="$dir/first/export.wav" second="$dir/second/export.wav"
# With Ardour 7.3's AVX-512F mixing routines in use, its heap is corrupted now and then: on an AMD EPYC
# with AVX-512, half of the runs died inside the export ("free(): invalid size" in
# ExportGraphBuilder::reset), as often with x42's darc in Orvane's place, and none of twenty with
# ARDOUR_FPU_FLAGS=127, the mask Ardour reads to turn processor features off, which leaves out
# AVX-512F's bit (0x80).
run_ardour() {  # log
    rm -rf "$session" "${dir:?}/first" "${dir:?}/second" "${dir:?}/home"
    mkdir -p "$dir/first" "$dir/second" "$dir/home"
    ARDOUR_FPU_FLAGS=127 HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share" \
        XDG_CACHE_HOME="$dir/home/.cache" LV2_PATH="$dir/lv2" ARDOUR_EXPORT_FORMATS_PATH="$here/export-formats" \
        timeout -k 5 120 ardour7-lua -- "$here/roundtrip.lua" "$session" "$dir/clip.wav" $((clip_seconds * 48000)) \
        "$uri" "$dir/first" "$dir/second" "$preset" "${settings[@]}" >"$1" 2>&1
}
ardour_started=$SECONDS
run_ardour "$dir/ardour.log"
status=$?
log "ardour7-lua took $((SECONDS - ardour_started)) s"
grep -E "^(backend|set|reopened|exported|done)|rror" "$dir/ardour.log" | grep -v "encoder is not available" >&2
[ "$status" -eq 0 ] || fail "ardour7-lua exited with status $status$([ "$status" -eq 124 ] && echo " (timed out)") (log $dir/ardour.log)"

if [ -f "$first" ]; then
    log "first export against orvane-host:"
    "$tool" match "$first" "$dir/reference.wav" --max-difference 0 || fail "the first export differs from orvane-host's render"
    "$tool" match "$first" "$dir/default.wav" --max-difference 0.01 >/dev/null &&
        fail "the first export sounds as Orvane's defaults do: the settings did not reach it"
else
    fail "no first export ($first)"
fi
if [ -f "$second" ]; then
    log "export of the reopened session against the first:"
    "$tool" match "$second" "$first" --max-difference 0 --same-length || fail "the reopened session's export differs from the first"
else
    fail "no export from the reopened session ($second)"
fi

# The session file names Orvane by URI; its state is a state.ttl of the insert's own folder.
grep -q "type=\"lv2\" unique-id=\"$uri\"" "$session/session.ardour" ||
    fail "the saved session holds no LV2 processor $uri"
state="$(find "$session/plugins" -name state.ttl 2>/dev/null | sort -V | tail -1)"
if [ -z "$state" ]; then
    fail "the saved session holds no plug-in state (no $session/plugins/*/state*/state.ttl)"
elif "$tool" lv2-state "$state" "$dir/saved-state.bin" && cmp "$dir/saved-state.bin" "$dir/reference-state.bin"; then
    log "the saved session holds orvane-host's state chunk byte for byte (${state#"$session/"}, $(stat -c %s "$dir/saved-state.bin") bytes)"
else
    fail "the state in $state is not the chunk orvane-host saves for the same settings"
fi

log "took $((SECONDS - started)) s"
if [ $failures -ne 0 ]; then
    log "$failures check(s) failed; files in $dir"
    exit 1
fi
log "all checks passed"
