#!/usr/bin/env bash
# The plug-in in Qtractor, on a machine with no display and no sound card. For each case a session
# with Orvane on a stereo track holding a generated clip is loaded, played through JACK transport
# and recorded from Qtractor's master outputs; the levels must match orvane-host's offline render
# of the same clip and settings. The "state" case also saves the session from Qtractor's menu and
# checks that the plug-in state comes back byte for byte. The "editor" case (editor_case.sh) works
# Orvane's editor inside Qtractor with the mouse and the keyboard. With --lv2-bundle, Qtractor hosts
# the LV2 bundle instead of the CLAP plug-in (named by its URI in the session, found through an
# LV2_PATH that holds it alone); orvane-host's references still come from the CLAP plug-in.
#
# usage: run_daw_test.sh --plugin Orvane.clap --host orvane-host --tool orvane-daw-tool
#                        --null-sequencer liborvane_null_sequencer.so --workdir DIR [--cases "default state editor"]
#                        [--lv2-bundle Orvane.lv2 --lv2-uri URI]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

while [ $# -gt 0 ]; do
    case "$1" in
        --plugin) plugin="$2"; shift 2 ;;
        --host) host="$2"; shift 2 ;;
        --tool) tool="$2"; shift 2 ;;
        --null-sequencer) RIG_NULL_SEQUENCER="$2"; shift 2 ;;
        --workdir) RIG_DIR="$2"; shift 2 ;;
        --cases) cases="$2"; shift 2 ;;
        --lv2-bundle) lv2_bundle="$2"; shift 2 ;;
        --lv2-uri) lv2_uri="$2"; shift 2 ;;
        *) echo "run_daw_test: unknown argument $1" >&2; exit 2 ;;
    esac
done
for v in plugin host tool RIG_NULL_SEQUENCER RIG_DIR; do
    [ -n "${!v:-}" ] || { echo "run_daw_test: --${v,,} missing" >&2; exit 2; }
done
[ -z "${lv2_bundle:-}" ] || [ -n "${lv2_uri:-}" ] || { echo "run_daw_test: --lv2-bundle needs --lv2-uri" >&2; exit 2; }
for program in qtractor jackd jack_lsp jack_rec jack_transport Xvfb xdotool xdpyinfo xprop xwininfo import convert compare od; do
    command -v "$program" >/dev/null || { echo "run_daw_test: $program is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done

# shellcheck source-path=SCRIPTDIR
source "$here/rig.sh"
# shellcheck source-path=SCRIPTDIR
source "$here/editor_case.sh"
trap rig_stop_all EXIT
trap 'exit 130' INT TERM

rm -rf "$RIG_DIR"
mkdir -p "$RIG_DIR"
RIG_DIR="$(cd "$RIG_DIR" && pwd)"
started=$SECONDS
failures=0
fail() { rig_log "FAIL: $*"; failures=$((failures + 1)); }

# What the session names: the CLAP file, or the LV2 URI with the key under which Orvane stores its
# chunk in an LV2 state.
session_plugin_type=CLAP session_plugin="$plugin"
if [ -n "${lv2_bundle:-}" ]; then
    session_plugin_type=LV2 session_plugin="$lv2_uri"
    mkdir -p "$RIG_DIR/lv2"
    ln -s "$(cd "$lv2_bundle" && pwd)" "$RIG_DIR/lv2/Orvane.lv2"
    export LV2_PATH="$RIG_DIR/lv2"
fi

clip_seconds=6
record_seconds=9
clip="$RIG_DIR/clip.wav"
"$tool" clip "$clip" "$clip_seconds" || exit 1
render() {  # output, orvane-host options...
    local out="$1"; shift
    "$host" process "$plugin" "$clip" "$out" "$@" >>"$RIG_DIR/orvane-host.log" 2>&1 ||
        { cat "$RIG_DIR/orvane-host.log" >&2; fail "orvane-host process $*"; exit 1; }
}
render "$RIG_DIR/reference-default.wav"
# Non-default settings for the state case: far more gain reduction than the defaults.
render "$RIG_DIR/reference-state.wav" --set Threshold=-30 --set Ratio=6 --set Attack=5 --set Release=80 \
    --state-out "$RIG_DIR/state.bin"

RIG_SCREEN=2440x1400x24  # room for the editor at its largest (2100 x 1365) beside the mixer
rig_start_x || exit 1

write_session() {  # case-directory, state-chunk-or-empty
    local dir="$1" state="$2" configs=""
    if [ -n "$state" ] && [ "$session_plugin_type" = LV2 ]; then
        configs="     <configs>\n      $("$tool" pack-state "$state" --lv2 "$lv2_uri" "$lv2_uri#state")\n     </configs>"
    elif [ -n "$state" ]; then
        configs="     <configs>\n      <config key=\"state\">$("$tool" pack-state "$state")</config>\n     </configs>"
    fi
    sed -e "s|@SESSION_DIR@|$dir|" -e "s|@CLIP_PATH@|$clip|" -e "s|@CLIP_FRAMES@|$((clip_seconds * 48000))|" \
        -e "s|@PLUGIN_TYPE@|$session_plugin_type|" -e "s|@PLUGIN_PATH@|$session_plugin|" -e "s|@PLUGIN_STATE@|$configs|" -e "s|@LOOP_END@|0|" "$here/session.qtr.in" >"$dir/session.qtr"
}

record_once() {  # recording
    jack_rec -f "$1" -d "$record_seconds" -b 32 Qtractor:Master/out_1 Qtractor:Master/out_2 >"$RIG_DIR/jack_rec.log" 2>&1 &
    local rec=$!
    RIG_PIDS+=("$rec")
    rig_wait_for 10 "jack_rec's connections" bash -c 'timeout -k 1 5 jack_lsp -c Qtractor:Master/out_2 | grep -q "^ "' ||
        { rig_stop "$rec"; return 1; }
    # Apart, so that the locate has settled before the transport rolls.
    if ! printf 'locate 0\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1 || ! sleep 0.5 ||
        ! printf 'play\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1; then
        rig_stop "$rec"
        return 1
    fi
    rig_wait_for $((record_seconds + 20)) "the recording" rig_gone "$rec"
    local waited=$?
    printf 'stop\nlocate 0\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1
    rig_stop "$rec"
    return $waited
}

# Qtractor follows a transport start only once it has settled after loading, which on a busy
# machine can take longer than showing the session: a wholly silent take is played once more. A
# take that starts and then falls silent is not retried; the comparison fails on it.
play_and_record() {  # recording
    local try
    for try in 1 2; do
        record_once "$1" || return 1
        "$tool" has-signal "$1" && return 0
        rig_screenshot "${1%.wav}-silent-$try.png"
        rig_log "WARNING: take $try is silent (screenshot ${1%.wav}-silent-$try.png)"
        sleep 1
    done
    return 1
}

# File > Save As, the path typed into the file dialog. Save is disabled while nothing has changed.
save_session_as() {  # session-title, new-path
    local title="$1" path="$2" try window
    for try in 1 2 3; do
        window="$(rig_main_window "$title")"
        [ -n "$window" ] || { rig_log "no main window"; return 1; }
        timeout -k 2 5 xdotool windowfocus --sync "$window" 2>/dev/null
        timeout -k 2 5 xdotool key alt+f 2>/dev/null
        sleep 0.5
        timeout -k 2 5 xdotool key a 2>/dev/null
        if rig_wait_for 10 "the Save Session dialog" bash -c "source '$here/rig.sh'; rig_dialogs | grep -q 'Save Session'"; then
            timeout -k 2 5 xdotool key ctrl+a 2>/dev/null
            timeout -k 2 10 xdotool type --delay 2 "$path" 2>/dev/null
            timeout -k 2 5 xdotool key Return 2>/dev/null
            rig_wait_for 20 "Qtractor to save $path" bash -c "source '$here/rig.sh'; [ -s '$path' ] && [ -n \"\$(rig_main_window '$path')\" ]"
            return
        fi
        timeout -k 2 5 xdotool key Escape 2>/dev/null  # close the menu before trying again
    done
    return 1
}

# SIGTERM closes an unchanged session and quits; the exit status must be 0.
quit_qtractor() {
    local pid="$RIG_QTRACTOR_PID"
    kill -TERM "$pid" 2>/dev/null
    if ! rig_wait_for 20 "Qtractor to quit" rig_gone "$pid"; then
        rig_screenshot "$RIG_DIR/quit-timeout.png"
        rig_log "windows at the time: $(rig_windows | cut -f3 | tr '\n' ' ')"
        rig_stop "$pid" 1
        return 1
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || rig_log "Qtractor exited with status $status"
    return "$status"
}

run_case() {  # name, state-chunk-or-empty, reference, other reference
    local name="$1" state="$2" reference="$3" other="$4"
    local dir="$RIG_DIR/$name"
    mkdir -p "$dir"
    write_session "$dir" "$state"
    # A JACK server per case: no transport state carries over from the Qtractor before.
    rig_start_jack || { fail "$name: JACK did not start"; return; }
    rig_log "case $name: loading $dir/session.qtr"
    rig_start_qtractor "$dir/session.qtr"
    if ! rig_wait_for_session "$dir/session.qtr" 60; then
        rig_screenshot "$dir/load.png"
        fail "$name: the session did not load cleanly (screenshot $dir/load.png, log $RIG_DIR/qtractor.log)"
        tail -20 "$RIG_DIR/qtractor.log" >&2
        rig_stop "$RIG_QTRACTOR_PID" 3
        rig_stop "$RIG_JACK_PID"
        return
    fi
    sleep 1  # a dialog may follow the last port
    if [ -n "$(rig_dialogs)" ]; then
        rig_screenshot "$dir/load.png"
        fail "$name: Qtractor shows a dialog after loading: $(rig_dialogs | tr '\n' ' ')"
    fi
    if play_and_record "$dir/recorded.wav"; then
        "$tool" compare "$dir/recorded.wav" "$reference" --differs-from "$other" || fail "$name: the levels differ"
    else
        fail "$name: playing and recording"
    fi
    rig_alive "$RIG_QTRACTOR_PID" || fail "$name: Qtractor died while playing"
    local title="$dir/session.qtr"
    if [ -n "$state" ]; then
        if save_session_as "$title" "$dir/saved.qtr"; then
            title="$dir/saved.qtr"
            if "$tool" unpack-state "$dir/saved.qtr" "$dir/saved-state.bin" && cmp "$state" "$dir/saved-state.bin"; then
                rig_log "case $name: the saved session holds the state byte for byte ($(stat -c %s "$state") bytes)"
            else
                fail "$name: the state in the saved session differs from the one loaded"
            fi
        else
            rig_screenshot "$dir/save.png"
            fail "$name: File > Save As (screenshot $dir/save.png)"
        fi
    fi
    [ -z "$(rig_dialogs)" ] || fail "$name: Qtractor shows a dialog: $(rig_dialogs | tr '\n' ' ')"
    quit_qtractor || fail "$name: Qtractor did not quit cleanly"
    grep -iE "error|fail" "$RIG_DIR/qtractor.log" | grep -v "^QStandardPaths" >&2 || true
    cp "$RIG_DIR/qtractor.log" "$dir/qtractor.log"
    rig_stop "$RIG_JACK_PID"
}

for name in ${cases:-default state editor}; do
    case "$name" in
        default) run_case default "" "$RIG_DIR/reference-default.wav" "$clip" ;;
        state) run_case state "$RIG_DIR/state.bin" "$RIG_DIR/reference-state.wav" "$RIG_DIR/reference-default.wav" ;;
        editor) run_editor_case ;;
        *) fail "no case named $name" ;;
    esac
done

rig_log "took $((SECONDS - started)) s"
if [ $failures -ne 0 ]; then
    rig_log "$failures check(s) failed; files in $RIG_DIR"
    exit 1
fi
rig_log "all checks passed"
