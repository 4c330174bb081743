#!/usr/bin/env bash
# What Orvane's open editor costs in Qtractor: Qtractor plays the DAW test's clip in a loop with Orvane
# on its track, on a private X display and JACK server; the process's CPU time (user + system, from
# /proc) is taken over SECONDS stopped and playing with the editor closed, then playing and stopped
# with it open. The X display announces the screen scale through Xft.dpi (96 is 1, 192 is 2).
# Stops everything it started.
#
# usage: bash scripts/measure-editor-cpu.sh [SECONDS] [DPI] [PLUGIN.clap]   (default: 10 96 build/release/Orvane.clap)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-10}"
dpi="${2:-96}"
build="$root/build/release"
plugin="${3:-$build/Orvane.clap}"
[[ "$seconds" =~ ^[0-9]+$ && "$dpi" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS] [DPI] [PLUGIN.clap]" >&2; exit 2; }
[ -x "$build/tests/daw/tool/orvane-daw-tool" ] && [ -f "$build/tests/daw/liborvane_null_sequencer.so" ] ||
    cmake --build "$build" -j 2 --target orvane-daw-tool orvane_null_sequencer

RIG_DIR="$root/out/qtractor/cpu-$dpi"
RIG_NULL_SEQUENCER="$build/tests/daw/liborvane_null_sequencer.so"
# shellcheck source-path=SCRIPTDIR/..
source "$root/tests/daw/rig.sh"
trap rig_stop_all EXIT
trap 'exit 130' INT TERM
rm -rf "$RIG_DIR"
mkdir -p "$RIG_DIR"

clip_frames=$((6 * 48000))
"$build/tests/daw/tool/orvane-daw-tool" clip "$RIG_DIR/clip.wav" 6
sed -e "s|@SESSION_DIR@|$RIG_DIR|" -e "s|@CLIP_PATH@|$RIG_DIR/clip.wav|" -e "s|@CLIP_FRAMES@|$clip_frames|" \
    -e "s|@PLUGIN_TYPE@|CLAP|" -e "s|@PLUGIN_PATH@|$plugin|" -e "s|@PLUGIN_STATE@||" -e "s|@LOOP_END@|$clip_frames|" \
    "$root/tests/daw/session.qtr.in" >"$RIG_DIR/orvane.qtr"
mkdir -p "$RIG_DIR/home/.config/rncbc.org"
printf '[Geometry]\nqtractorMixer\\visible=true\n' >"$RIG_DIR/home/.config/rncbc.org/Qtractor.conf"

RIG_SCREEN=4400x3000x24
rig_start_x
# As `xrdb -merge` does (x11-utils has xprop, not xrdb).
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$dpi")"
rig_start_jack
rig_start_qtractor "$RIG_DIR/orvane.qtr"
rig_wait_for_session "$RIG_DIR/orvane.qtr" 60 || exit 1
main="$(rig_main_window "$RIG_DIR/orvane.qtr")"
xdotool windowmove "$main" 0 0
mixer="$(rig_windows | awk -F'\t' '$2 == "tool" && index($3, "Mixer") { print $1; exit }')"
[ -z "$mixer" ] || xdotool windowmove "$mixer" 0 800

ticks() { awk '{ print $14 + $15 }' "/proc/$RIG_QTRACTOR_PID/stat"; }
measure() {  # label
    local t0 t1
    sleep 2
    t0="$(ticks)"
    sleep "$seconds"
    t1="$(ticks)"
    awk -v a="$t0" -v b="$t1" -v s="$seconds" -v hz="$(getconf CLK_TCK)" -v l="$1" \
        'BEGIN { printf "%s: %.1f %% of one core\n", l, 100 * (b - a) / hz / s }'
}
measure "stopped, editor closed"
printf 'locate 0\nplay\n' | timeout -k 2 10 jack_transport >/dev/null
measure "playing, editor closed"
# Orvane's entry in the track's plug-in list; Qtractor's layout grows with Xft.dpi.
timeout -k 2 10 xdotool mousemove $((178 * dpi / 96)) $((179 * dpi / 96)) click --repeat 2 --delay 80 1
rig_wait_for 10 "Orvane's editor" bash -c "source '$root/tests/daw/rig.sh'; rig_windows | grep -q 'Orvane - '" ||
    { rig_screenshot "$RIG_DIR/screen.png"; echo "no editor; the screen: $RIG_DIR/screen.png" >&2; exit 1; }
editor="$(rig_windows | awk -F'\t' 'index($3, "Orvane - ") { print $1; exit }')"
xdotool windowmove "$editor" 1030 0
child="$(xwininfo -tree -id "$editor" | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1; exit }')"
echo "Xft.dpi $dpi: Qtractor's window $(xdotool getwindowgeometry "$editor" | awk '/Geometry/ { print $2 }')," \
    "Orvane's window $(xwininfo -id "$child" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
measure "playing, editor open"
printf 'stop\n' | timeout -k 2 10 jack_transport >/dev/null
measure "stopped, editor open"
rig_alive "$RIG_QTRACTOR_PID" || { echo "Qtractor has exited; its log: $RIG_DIR/qtractor.log" >&2; exit 1; }
