# shellcheck shell=bash
# Qtractor on a private X display and JACK server, for the DAW test and scripts/try-in-qtractor.sh.
# Sourced, not run. Everything started here is tracked by process id and stopped by rig_stop_all,
# which the caller traps on exit. Every wait has a deadline.
#
# Needs: RIG_DIR (an empty working folder), RIG_NULL_SEQUENCER (the preload library's path);
# RIG_SCREEN may set the X screen's size (WIDTHxHEIGHTxDEPTH).

RIG_PIDS=()
RIG_DISPLAY=""
RIG_JACK=""
RIG_JACK_PID=""
RIG_QTRACTOR_PID=""

rig_log() { echo "[daw $(date +%H:%M:%S)] $*" >&2; }

# Polls COMMAND every 0.2 s until it succeeds; fails after SECONDS.
rig_wait_for() {
    local seconds="$1" what="$2"; shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        if [ $SECONDS -ge $deadline ]; then
            rig_log "gave up after ${seconds}s waiting for $what"
            return 1
        fi
        sleep 0.2
    done
}

# Running and still this shell's child: a process id that was reaped may already name another
# program, and one that has exited but is not yet reaped still has an id.
rig_alive() {
    [ -n "$1" ] || return 1
    local fields state ppid
    fields="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null)" || return 1
    read -r state ppid _ <<<"$fields"
    [ "$state" != Z ] && [ "$ppid" = "$$" ]
}

rig_gone() { ! rig_alive "$1"; }

# Stops a process this rig started: SIGTERM, then SIGKILL after a grace period.
rig_stop() {
    local pid="$1" grace="${2:-5}"
    rig_alive "$pid" || return 0
    kill -TERM "$pid" 2>/dev/null || true
    local deadline=$((SECONDS + grace))
    while rig_alive "$pid" && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    if rig_alive "$pid"; then
        rig_log "process $pid ignored SIGTERM for ${grace}s; killing it"
        kill -KILL "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
}

rig_stop_all() {
    local i
    for ((i = ${#RIG_PIDS[@]} - 1; i >= 0; i--)); do rig_stop "${RIG_PIDS[i]}" 3; done
    RIG_PIDS=()
}

# Xvfb picks a free display number itself and reports it once it accepts connections.
rig_start_x() {
    local fdfile="$RIG_DIR/display"
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 "${RIG_SCREEN:-1280x800x24}" -nolisten tcp -noreset 3>"$fdfile" >"$RIG_DIR/xvfb.log" 2>&1 &
    RIG_PIDS+=("$!")
    local pid=$!
    rig_wait_for 20 "the X server" grep -q '[0-9]' "$fdfile" || return 1
    RIG_DISPLAY=":$(tr -dc '0-9' <"$fdfile")"
    export DISPLAY="$RIG_DISPLAY"
    rig_wait_for 10 "the X display $DISPLAY" xdpyinfo || return 1
    rig_alive "$pid" || { rig_log "Xvfb exited"; return 1; }
    rig_log "X server on $DISPLAY"
}

# A JACK server of our own name, so that nothing else on the machine is touched.
rig_start_jack() {
    RIG_JACK="orvane-daw-$$-$RANDOM"
    export JACK_DEFAULT_SERVER="$RIG_JACK" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
    jackd -n "$RIG_JACK" -d dummy -r 48000 -p 512 >"$RIG_DIR/jackd.log" 2>&1 &
    RIG_JACK_PID=$!
    RIG_PIDS+=("$RIG_JACK_PID")
    local pid=$!
    rig_wait_for 20 "the JACK server $RIG_JACK" bash -c 'timeout -k 1 5 jack_lsp | grep -q "^system:playback_1$"' || {
        tail -5 "$RIG_DIR/jackd.log" >&2
        return 1
    }
    rig_alive "$pid" || { rig_log "jackd exited"; return 1; }
    rig_log "JACK server $RIG_JACK (dummy, 48000 Hz, 512 frames)"
}

# Qtractor with a fresh configuration of its own; the session's file name is its first argument.
rig_start_qtractor() {
    local session="$1"
    mkdir -p "$RIG_DIR/home" "$RIG_DIR/runtime"
    chmod 700 "$RIG_DIR/runtime"
    HOME="$RIG_DIR/home" XDG_CONFIG_HOME="$RIG_DIR/home/.config" XDG_RUNTIME_DIR="$RIG_DIR/runtime" \
        LD_PRELOAD="$RIG_NULL_SEQUENCER${LD_PRELOAD:+:$LD_PRELOAD}" \
        qtractor "$session" >"$RIG_DIR/qtractor.log" 2>&1 &
    RIG_QTRACTOR_PID=$!
    RIG_PIDS+=("$RIG_QTRACTOR_PID")
}

# Visible top-level windows of Qtractor, one "ID<TAB>KIND<TAB>TITLE" a line. KIND is "dialog" for
# warnings, errors, questions and file dialogs, "tool" for the other windows that stand over the
# main one (mixer, connections), and "main" for the main window.
rig_windows() {
    local id kind
    for id in $(xdotool search --onlyvisible --classname qtractor 2>/dev/null); do
        kind=main
        xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && kind=tool
        xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG' && kind=dialog
        printf '%s\t%s\t%s\n' "$id" "$kind" \
            "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME[^=]*= "\(.*\)"$/\1/p')"
    done
}

# The main window's id once its title holds TEXT (the session's name or file).
rig_main_window() { rig_windows | awk -F'\t' -v s="$1" '$2 == "main" && index($3, s) { print $1; exit }'; }

rig_dialogs() { rig_windows | awk -F'\t' '$2 == "dialog" { print $3 }'; }

# Waits until Qtractor shows the session named NAME-OR-PATH in its title with its JACK ports up.
rig_wait_for_session() {
    local title="$1" seconds="${2:-60}"
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -lt $deadline ]; do
        if ! rig_alive "$RIG_QTRACTOR_PID"; then
            wait "$RIG_QTRACTOR_PID"
            local status=$?
            rig_log "Qtractor exited while loading, status $status$([ $status -gt 128 ] && echo " (signal $(kill -l $((status - 128))))")"
            return 1
        fi
        if [ -n "$(rig_dialogs)" ]; then
            sleep 0.5  # let a dialog that comes up while loading finish drawing its text
            rig_log "Qtractor shows a dialog: $(rig_dialogs | tr '\n' ' ')"
            return 1
        fi
        if [ -n "$(rig_main_window "$title")" ] && timeout -k 1 5 jack_lsp 2>/dev/null | grep -q '^Qtractor:Master/out_2$'; then
            return 0
        fi
        sleep 0.2
    done
    rig_log "gave up after ${seconds}s waiting for Qtractor to show $title"
    return 1
}

rig_screenshot() {
    timeout -k 2 20 import -display "$RIG_DISPLAY" -window root "$1" 2>/dev/null ||
        rig_log "no screenshot: ImageMagick's import failed"
}
