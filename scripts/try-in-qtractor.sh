#!/usr/bin/env bash
# Orvane in Qtractor on a headless machine: builds the plug-in, starts a private X display and
# JACK server, opens a session with Orvane on a stereo track holding a generated clip, plays it in
# a loop for SECONDS, writes a screenshot of the screen (Qtractor, its mixer and Orvane's editor)
# and one of the editor alone (SCREENSHOT-editor.png), and stops everything it started.
#
# usage: bash scripts/try-in-qtractor.sh [SECONDS] [SCREENSHOT.png]      (default: 20 out/qtractor/qtractor.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
screenshot="${2:-$root/out/qtractor/qtractor.png}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS] [SCREENSHOT.png]" >&2; exit 2; }
build="$root/build/release"
jobs="$(nproc 2>/dev/null || echo 2)"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target Orvane orvane-daw-tool orvane_null_sequencer

RIG_DIR="$root/out/qtractor/session"
RIG_NULL_SEQUENCER="$build/tests/daw/liborvane_null_sequencer.so"
# shellcheck source-path=SCRIPTDIR/..
source "$root/tests/daw/rig.sh"
trap rig_stop_all EXIT
trap 'exit 130' INT TERM
rm -rf "$RIG_DIR"
mkdir -p "$RIG_DIR" "$(dirname "$screenshot")"

clip_frames=$((6 * 48000))
"$build/tests/daw/tool/orvane-daw-tool" clip "$RIG_DIR/clip.wav" 6
sed -e "s|@SESSION_DIR@|$RIG_DIR|" -e "s|@CLIP_PATH@|$RIG_DIR/clip.wav|" -e "s|@CLIP_FRAMES@|$clip_frames|" \
    -e "s|@PLUGIN_TYPE@|CLAP|" -e "s|@PLUGIN_PATH@|$build/Orvane.clap|" -e "s|@PLUGIN_STATE@||" -e "s|@LOOP_END@|$clip_frames|" \
    "$root/tests/daw/session.qtr.in" >"$RIG_DIR/orvane.qtr"
# Show the mixer too, where Orvane sits in the track's plug-in list.
mkdir -p "$RIG_DIR/home/.config/rncbc.org"
printf '[Geometry]\nqtractorMixer\\visible=true\n' >"$RIG_DIR/home/.config/rncbc.org/Qtractor.conf"

RIG_SCREEN=2440x1300x24  # room for Qtractor, its mixer and Orvane's editor side by side
rig_start_x
rig_start_jack
rig_start_qtractor "$RIG_DIR/orvane.qtr"
rig_wait_for_session "$RIG_DIR/orvane.qtr" 60 || { rig_screenshot "$screenshot"; echo "Screenshot: $screenshot"; exit 1; }
printf 'locate 0\nplay\n' | timeout -k 2 10 jack_transport >/dev/null

# There is no window manager: place the windows by hand. Orvane's editor opens with a double click
# on its entry in the track's plug-in list (there is no menu entry for it).
main="$(rig_main_window "$RIG_DIR/orvane.qtr")"
xdotool windowmove "$main" 0 0
mixer="$(rig_windows | awk -F'\t' '$2 == "tool" && index($3, "Mixer") { print $1; exit }')"
[ -z "$mixer" ] || xdotool windowmove "$mixer" 0 800
timeout -k 2 10 xdotool mousemove 178 179 click --repeat 2 --delay 80 1
if rig_wait_for 10 "Orvane's editor" bash -c "source '$root/tests/daw/rig.sh'; rig_windows | grep -q 'Orvane - '"; then
    xdotool windowmove "$(rig_windows | awk -F'\t' 'index($3, "Orvane - ") { print $1; exit }')" 1030 0
else
    rig_log "Orvane's editor did not open; the screenshot shows Qtractor alone"
fi
rig_log "Qtractor plays $RIG_DIR/orvane.qtr on display $RIG_DISPLAY for ${seconds}s"
deadline=$((SECONDS + seconds))
while [ $SECONDS -lt $deadline ] && rig_alive "$RIG_QTRACTOR_PID"; do sleep 1; done
rig_screenshot "$screenshot"
echo "Screenshot: $screenshot"
editor="$(rig_windows | awk -F'\t' 'index($3, "Orvane - ") { print $1; exit }')"
if [ -n "$editor" ]; then
    # Orvane's own window inside the host's.
    child="$(xwininfo -tree -id "$editor" | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1; exit }')"
    timeout -k 2 20 import -window "${child:-$editor}" "${screenshot%.png}-editor.png" &&
        echo "Screenshot of the editor: ${screenshot%.png}-editor.png"
fi
rig_alive "$RIG_QTRACTOR_PID" || { echo "Qtractor has exited; its log: $RIG_DIR/qtractor.log" >&2; exit 1; }
printf 'stop\n' | timeout -k 2 10 jack_transport >/dev/null
