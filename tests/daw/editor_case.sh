# shellcheck shell=bash disable=SC2154  # here, host, plugin, tool, clip, record_seconds: run_daw_test.sh
# The editor in Qtractor, used as a person would: opened with a double click on the plug-in's name
# in the mixer strip, compared pixel for pixel with orvane-host's offscreen render, resized by the
# host and by its grip, edited with the mouse and the keyboard (the saved session and the sound
# must show the edits), Delta held and released while recording, closed and reopened.
# Sourced by run_daw_test.sh, whose variables and functions it uses.

# Where Orvane sits in the track's plug-in list, relative to the mixer window.
editor_mixer_entry=(199 46)
# Design coordinates of the controls (the editor is at scale 1, 1400 x 910, when they are used).
editor_glue=(1214 73)
editor_ratio=(541 516)
editor_threshold_value=(224 632)
editor_delta=(700 843)
# Left alone by the pixel comparison: the history plot and the gain reduction meter, which show
# what the plug-in has processed, and the host may run it while stopped. Design coordinates.
editor_masks=("56,137 970,368" "990,137 1344,368")

editor_top() { rig_windows | awk -F'\t' 'index($3, "Orvane - ") == 1 { print $1; exit }'; }
editor_child() { xwininfo -tree -id "$1" 2>/dev/null | awk '$1 ~ /^0x[0-9a-f]+$/ { print $1; exit }'; }
window_size() { xwininfo -id "$1" 2>/dev/null | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { if (w) print w "x" h }'; }
# Both the host's window and ours inside it have SIZE.
editor_has_size() { [ "$(window_size "$1")" = "$2" ] && [ "$(window_size "$(editor_child "$1")")" = "$2" ]; }
xdo() { timeout -k 2 10 xdotool "$@" 2>/dev/null; }

open_editor() {  # mixer-window
    local try
    for try in 1 2; do
        xdo mousemove --window "$1" "${editor_mixer_entry[@]}" click --repeat 2 --delay 80 1
        rig_wait_for 10 "Orvane's editor" bash -c "source '$here/rig.sh'; source '$here/editor_case.sh'; [ -n \"\$(editor_top)\" ]" && return 0
        rig_log "WARNING: no editor after double click $try"
    done
    return 1
}

# Pixels that differ (in any channel) outside the masks between two PNGs of the editor at scale 1;
# empty on error.
masked_difference() {  # a.png b.png
    local draw=() m
    for m in "${editor_masks[@]}"; do draw+=(-draw "rectangle $m"); done
    timeout -k 2 30 convert "$1" "$2" -fill black "${draw[@]}" -compose difference -composite -separate \
        -evaluate-sequence max -threshold 0 -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# The editor's window against a snapshot with the same settings; redraws may still be on their way.
check_pixels() {  # dir, name, child, orvane-host snapshot options...
    local dir="$1" name="$2" child="$3"; shift 3
    local snap="$dir/$name-snapshot.png" shot="$dir/$name-qtractor.png" diff="" deadline=$((SECONDS + 10))
    # The snapshot plays silence first, so the needle rests where it does in a stopped host.
    "$host" snapshot "$plugin" "$snap" --audio "$RIG_DIR/silence.wav" "$@" >>"$RIG_DIR/orvane-host.log" 2>&1 ||
        { fail "editor: orvane-host snapshot $*"; return; }
    xdo mousemove 2400 1380  # off the editor: no hover highlight, no tooltip
    while :; do
        timeout -k 2 20 import -window "$child" "$shot" 2>/dev/null && diff="$(masked_difference "$shot" "$snap")"
        { [ "$diff" = 0 ] || [ $SECONDS -ge $deadline ]; } && break
        sleep 0.3
    done
    if [ "$diff" = 0 ]; then
        rig_log "editor: $name: the window's pixels equal the offscreen render's outside the history and meter"
    else
        compare "$shot" "$snap" "$dir/$name-diff.png" 2>/dev/null
        fail "editor: $name: ${diff:-?} pixels outside the history and meter differ from the offscreen render ($shot, $snap, $dir/$name-diff.png)"
    fi
}

check_host_sizes() {  # dir, top
    local dir="$1" top="$2" request want
    # Asked for, and what the size policy makes of it: the width fits, the height is the limit, or
    # the scale limits 0.65 and 1.5.
    for request in "1000x800 1000x650" "1400x600 923x600" "700x300 910x592" "3000x3000 2100x1365" "1400x910 1400x910"; do
        want="${request#* }"
        xdo windowsize "$top" "${request%%x*}" "$(echo "${request%% *}" | cut -dx -f2)"
        if rig_wait_for 5 "the editor at $want" editor_has_size "$top" "$want"; then
            rig_log "editor: the host's window resized to ${request%% *} becomes $want"
        else
            rig_screenshot "$dir/size-$want.png"
            fail "editor: resized to ${request%% *}, the window is $(window_size "$top") and the editor $(window_size "$(editor_child "$top")"), not $want"
        fi
    done
}

check_grip() {  # dir, top
    local dir="$1" top="$2"
    xdo windowsize "$top" 1000 650
    rig_wait_for 5 "the editor at 1000x650" editor_has_size "$top" 1000x650 || { fail "editor: no 1000x650 before the grip"; return; }
    # The grip's corner follows the pointer: 200 pixels to the right makes the width 1200.
    xdo mousemove --window "$top" 992 642 mousedown 1
    xdo mousemove --window "$top" 1092 690
    sleep 0.2
    xdo mousemove --window "$top" 1192 742
    sleep 0.2
    xdo mouseup 1
    if rig_wait_for 5 "the editor at 1200x780" editor_has_size "$top" 1200x780; then
        rig_log "editor: dragging the grip by (+200,+100) from 1000x650 resizes the window to 1200x780"
    else
        rig_screenshot "$dir/grip.png"
        fail "editor: after the grip drag the window is $(window_size "$top"), not 1200x780 (screenshot $dir/grip.png)"
    fi
}

# The plug-in's state chunk holds each parameter as a double, in parameter order.
state_value() { od -A n -t f8 -v -j $(($2 * 8)) -N 8 "$1" | tr -d ' '; }

edit_with_mouse_and_keys() {  # top
    local top="$1"
    xdo mousemove --window "$top" "${editor_glue[@]}" click 1
    sleep 0.2
    xdo mousemove --window "$top" "${editor_ratio[@]}" mousedown 1
    xdo mousemove --window "$top" "${editor_ratio[0]}" $((editor_ratio[1] - 40))
    sleep 0.1
    xdo mousemove --window "$top" "${editor_ratio[0]}" $((editor_ratio[1] - 100))
    sleep 0.1
    xdo mouseup 1
    sleep 0.2
    # A click on the value opens its entry with the keyboard focus; the text is replaced by keys.
    xdo mousemove --window "$top" "${editor_threshold_value[@]}" click 1
    sleep 0.5
    xdo key --delay 10 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    xdo type --delay 20 -- "-30"
    xdo key Return
    sleep 0.3
}

# A take with Delta held from before the transport starts until about three seconds into the clip.
record_delta_take() {  # top, recording
    local top="$1" out="$2" try rec
    for try in 1 2; do
        jack_rec -f "$out" -d "$record_seconds" -b 32 Qtractor:Master/out_1 Qtractor:Master/out_2 >"$RIG_DIR/jack_rec.log" 2>&1 &
        rec=$!
        RIG_PIDS+=("$rec")
        rig_wait_for 10 "jack_rec's connections" bash -c 'timeout -k 1 5 jack_lsp -c Qtractor:Master/out_2 | grep -q "^ "' ||
            { rig_stop "$rec"; return 1; }
        # A window manager gives the window the focus on a click; there is none here. Delta holds
        # only while the editor's window has the focus.
        xdo windowfocus --sync "$top"
        xdo mousemove --window "$top" "${editor_delta[@]}" mousedown 1
        printf 'locate 0\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1
        sleep 0.5
        printf 'play\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1
        sleep 3.2
        xdo mouseup 1
        rig_wait_for $((record_seconds + 20)) "the recording" rig_gone "$rec"
        printf 'stop\nlocate 0\n' | timeout -k 2 10 jack_transport >/dev/null 2>&1
        rig_stop "$rec"
        "$tool" has-signal "$out" && return 0
        rig_log "WARNING: delta take $try is silent"
        sleep 1
    done
    return 1
}

run_editor_case() {
    local dir="$RIG_DIR/editor" top child mixer ratio threshold mode
    mkdir -p "$dir"
    write_session "$dir" ""
    "$tool" silence "$RIG_DIR/silence.wav" 4.5 || { fail "editor: cannot write silence.wav"; return; }
    # Show the mixer, where Orvane sits in the track's plug-in list.
    mkdir -p "$RIG_DIR/home/.config/rncbc.org"
    printf '[Geometry]\nqtractorMixer\\visible=true\n' >"$RIG_DIR/home/.config/rncbc.org/Qtractor.conf"
    rig_start_jack || { fail "editor: JACK did not start"; return; }
    rig_log "case editor: loading $dir/session.qtr"
    rig_start_qtractor "$dir/session.qtr"
    if ! rig_wait_for_session "$dir/session.qtr" 60; then
        rig_screenshot "$dir/load.png"
        fail "editor: the session did not load cleanly (screenshot $dir/load.png)"
        rig_stop "$RIG_QTRACTOR_PID" 3
        rig_stop "$RIG_JACK_PID"
        return
    fi
    mixer="$(rig_windows | awk -F'\t' '$2 == "tool" && index($3, "Mixer") { print $1; exit }')"
    [ -n "$mixer" ] && xdo windowmove --sync "$mixer" 1450 0
    local opened=$EPOCHREALTIME
    if [ -z "$mixer" ] || ! open_editor "$mixer"; then
        rig_screenshot "$dir/open.png"
        fail "editor: a double click on Orvane in the mixer strip opened no editor (screenshot $dir/open.png)"
    else
        top="$(editor_top)"
        child="$(editor_child "$top")"
        rig_log "editor: shown $(awk -v a="$opened" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }') s after the double click (polled every 0.2 s); window $top \"$(rig_windows | awk -F'\t' -v w="$top" '$1 == w { print $3 }')\", ours $child, $(window_size "$child")"
        if rig_wait_for 5 "the editor at 1400x910" editor_has_size "$top" 1400x910; then
            check_pixels "$dir" opened "$child"
        else
            fail "editor: opened at $(window_size "$top"), not 1400x910"
        fi
        # The sizes are CLAP's. Qtractor gives an LV2 editor whatever size its own window gets (1000 x
        # 800 stays 1000 x 800, ours too) and leaves the size the grip asks for through ui:resize.
        if [ "$session_plugin_type" = CLAP ]; then
            check_host_sizes "$dir" "$top"
            check_grip "$dir" "$top"
            xdo windowsize "$top" 1400 910
            rig_wait_for 5 "the editor at 1400x910" editor_has_size "$top" 1400x910 || fail "editor: not back at 1400x910"
        fi
        # Delta with the default settings, where the removed part is quieter than the sound.
        if record_delta_take "$top" "$dir/delta.wav"; then
            "$tool" delta "$dir/delta.wav" "$clip" "$RIG_DIR/reference-default.wav" ||
                { rig_screenshot "$dir/delta.png"; fail "editor: holding and releasing Delta (screenshot $dir/delta.png)"; }
        else
            fail "editor: recording the Delta take"
        fi
        edit_with_mouse_and_keys "$top"
    fi

    # The edits as they sound, then as Qtractor saves them (playing marks the session changed, so
    # the takes come first and are compared once the saved state has been rendered).
    local played=false
    if [ -n "$top" ]; then
        if play_and_record "$dir/recorded.wav"; then played=true; else fail "editor: playing and recording after the edits"; fi
    fi
    if [ -n "$top" ] && save_session_as "$dir/session.qtr" "$dir/saved.qtr" &&
        "$tool" unpack-state "$dir/saved.qtr" "$dir/saved-state.bin"; then
        threshold="$(state_value "$dir/saved-state.bin" 0)"
        ratio="$(state_value "$dir/saved-state.bin" 1)"
        mode="$(state_value "$dir/saved-state.bin" 9)"
        rig_log "editor: the saved session holds Threshold $threshold, Ratio $ratio, Mode $mode"
        # The editor as the edits left it, kept for a failure.
        timeout -k 2 20 import -window "$child" "$dir/edits.png" 2>/dev/null
        [ "$threshold" = "-30" ] || fail "editor: the typed Threshold -30 is $threshold in the saved session"
        awk -v r="$ratio" 'BEGIN { exit !(r > 2.2) }' || fail "editor: the dragged Ratio is $ratio in the saved session, not above 2.2"
        [ "$mode" = "1" ] || fail "editor: Mode is $mode in the saved session, not 1 (GLUE, clicked)"
        check_pixels "$dir" edited "$child" --set Threshold=-30 --set "Ratio=$ratio" --set Mode=GLUE
        render "$dir/reference-edited.wav" --state-in "$dir/saved-state.bin"
        if $played; then
            "$tool" compare "$dir/recorded.wav" "$dir/reference-edited.wav" --differs-from "$RIG_DIR/reference-default.wav" ||
                fail "editor: the edited sound differs from orvane-host's render of the saved state"
        fi
    elif [ -n "$top" ]; then
        rig_screenshot "$dir/save.png"
        fail "editor: File > Save As after the edits (screenshot $dir/save.png)"
    fi

    # Closed as a window manager closes it, reopened at the size it had.
    local size=1400x910
    if [ -n "$top" ] && [ "$session_plugin_type" = CLAP ]; then
        size=1200x780
        xdo windowsize "$top" 1200 800
        rig_wait_for 5 "the editor at $size" editor_has_size "$top" $size || fail "editor: not $size before closing"
    fi
    if [ -n "$top" ]; then
        "$tool" close-window "$top" || fail "editor: cannot ask Qtractor to close the editor"
        if ! rig_wait_for 10 "the editor to close" bash -c "source '$here/rig.sh'; source '$here/editor_case.sh'; [ -z \"\$(editor_top)\" ]"; then
            rig_screenshot "$dir/close.png"
            fail "editor: still open after the close request (screenshot $dir/close.png)"
        elif open_editor "$mixer"; then
            top="$(editor_top)"
            if rig_wait_for 5 "the reopened editor at $size" editor_has_size "$top" $size; then
                rig_log "editor: closed at $size and reopened at $(window_size "$(editor_child "$top")")"
            else
                rig_screenshot "$dir/reopen.png"
                fail "editor: reopened at $(window_size "$top") (ours $(window_size "$(editor_child "$top")")), not $size"
            fi
        else
            rig_screenshot "$dir/reopen.png"
            fail "editor: no editor after reopening (screenshot $dir/reopen.png)"
        fi
    fi
    [ -z "$(rig_dialogs)" ] || fail "editor: Qtractor shows a dialog: $(rig_dialogs | tr '\n' ' ')"
    quit_qtractor || fail "editor: Qtractor did not quit cleanly with the editor open"
    cp "$RIG_DIR/qtractor.log" "$dir/qtractor.log"
    rig_stop "$RIG_JACK_PID"
}
