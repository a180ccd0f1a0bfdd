#!/usr/bin/env bash
# The editor driven by keys: the toggle and parallel charts built from a
# chart with only step 0 give the examples' traces on random stimuli; undo
# brings the chart back byte for byte; a misspelled name is framed red and
# counted in the title; closing asks about unsaved changes; F5 starts the
# simulator; a file the reader refuses is an alert and status 1.
# Screenshots stay in ${TQ5_SHOTS:-the scratch folder}.
#   edit_window_test.sh TQ5_EDIT TQ5_RUN EXAMPLES
set -u
edit=$1
run=$2
examples=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../harness/xvfb.sh"
x_scratch
. "$here/../harness/tq5_window.sh"

blue=0,0,255

# start_edit NAME ARGS...: runs tq5-edit, sets $pid and $w.
start_edit() {
    local name=$1
    shift
    "$edit" "$@" >"$name.out" 2>"$name.err" &
    pid=$!
    w=$(x_wait_window '^tq5-edit: ') || true
    [ -n "$w" ] || { fail "$name: no editor window ($(head -3 "$name.err"))"; return 1; }
    sleep 0.5
}
title() { xdotool getwindowname "$w"; }
# Boxes have no title; the display may hold an untitled window of its own,
# so a box is one that was not there before: new_box BEFORE prints its id.
boxes() { xdotool search --onlyvisible --name '^$' 2>/dev/null | sort; }
new_box() {
    local n
    for _ in $(seq 50); do
        n=$(comm -13 <(echo "$1") <(boxes) | head -n 1)
        [ -n "$n" ] && { echo "$n"; return 0; }
        sleep 0.2
    done
    return 1
}
keys() { x_key "$w" "$@"; sleep 0.2; }
# in_dialog TITLE TEXT KEYS...: types TEXT (all of the field replaced) then
# KEYS into the dialog of that title, and waits until it is gone.
in_dialog() {
    local d
    d=$(x_wait_window "^$1\$" 10) || true
    [ -n "$d" ] || { fail "no dialog \"$1\""; return 1; }
    sleep 0.3
    [ -n "$2" ] && { x_key "$d" ctrl+a; x_type "$d" "$2"; }
    [ $# -gt 2 ] && x_key "$d" "${@:3}"
    x_wait_gone "^$1\$" 5 || fail "dialog \"$1\" still open"
}
receptivity() { keys e; in_dialog "transition $1: receptivity" "$2" Return; }
# action STEP OUTPUT QUALIFIER: adds one action through the form, then closes it.
action() {
    local d
    keys e
    d=$(x_wait_window "^step $1: actions\$" 10) || true
    [ -n "$d" ] || { fail "no action form for step $1"; return 1; }
    sleep 0.3
    x_type "$d" "$2"
    x_key "$d" Tab
    x_type "$d" "$3"
    x_key "$d" Tab Return
    sleep 0.3
    x_key "$d" Escape
    x_wait_gone "^step $1: actions\$" 5 || fail "action form of step $1 still open"
}
save_and_wait() {  # save_and_wait FILE: Ctrl+S, then waits until FILE is newer than before
    local before
    before=$(stat -c %Y.%s "$1" 2>/dev/null)
    keys ctrl+s
    for _ in $(seq 50); do
        [ "$(stat -c %Y.%s "$1" 2>/dev/null)" != "$before" ] && return 0
        sleep 0.1
    done
    fail "ctrl+s did not write $1"
}
quit_edit() {  # quit_edit NAME: the Quit button, no question asked
    x_click "$w" 950 31
    local status
    status=$(x_wait_exit "$pid" 10)
    [ "$status" = 0 ] || fail "$1: quit gave status $status"
}
# random_stimuli N EVENTS LEVELS: N lines, each event present and each level
# high with probability one half (levels set low are written with !).
random_stimuli() {
    awk -v n="$1" -v events="$2" -v levels="$3" 'BEGIN {
        srand(28); ne = split(events, e, " "); nl = split(levels, l, " ")
        for (r = 0; r < n; r++) {
            line = ""
            for (k = 1; k <= ne; k++) if (rand() < 0.5) line = line " " e[k]
            for (k = 1; k <= nl; k++) line = line " " (rand() < 0.5 ? "" : "!") l[k]
            print substr(line, 2)
        }
    }'
}
same_trace() {  # same_trace NAME EVENTS LEVELS: mine/NAME against the example
    random_stimuli 200 "$2" "$3" >"$1.stim"
    "$run" "mine/$1" --quiet --stimuli "$1.stim" >"$1-mine.trace" 2>"$1-mine.err" ||
        fail "$1: tq5-run on the edited chart: $(head -3 "$1-mine.err")"
    "$run" "$examples/$1" --quiet --stimuli "$1.stim" >"$1-example.trace" 2>/dev/null
    [ "$(wc -l <"$1-mine.trace")" = 201 ] || fail "$1: $(wc -l <"$1-mine.trace") trace lines"
    cmp -s "$1-mine.trace" "$1-example.trace" || { fail "$1: traces differ"; diff "$1-mine.trace" "$1-example.trace" | head; }
}
# red_pixels SHOT "W H X Y": how many pure red pixels the rectangle holds.
red_pixels() {
    local w h x y
    read -r w h x y <<<"$2"
    convert "$shots/$1.png" -crop "${w}x${h}+${x}+${y}" +repage -fill black +opaque 'rgb(255,0,0)' \
        -fill white -opaque 'rgb(255,0,0)' -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}
# An empty chart with the example's declarations: only its initial step 0.
empty_chart() {  # empty_chart NAME INPUTS OUTPUTS
    printf 'Name: %s\nInput: %s EndInput:\nOutput: %s EndOutput:\nStep:\nIS: 0 3 2\nEndStep:\nTransition:\nEndTransition:\nLink:\nEndLinkTable:\nAssertion: EndAssertion:\n' "$@"
}

"$edit" -h >help.out 2>&1 || fail "-h: status $?"
grep -q "^usage: tq5-edit <base>\[.gt\]" help.out || fail "-h: no usage line"
grep -q "Ctrl+Z" help.out || fail "-h: the keys are not listed"

mkdir mine
empty_chart toggle '"a" : event' '"lamp" : bool' >mine/toggle.gt
if start_edit toggle mine/toggle; then
    save_and_wait mine/toggle.gt
    cp mine/toggle.gt toggle-empty.gt
    keys Return
    receptivity 0 a
    keys Down l Up Up Return
    receptivity 1 a
    keys Up
    action 1 lamp N
    save_and_wait mine/toggle.blif
    sleep 0.3
    case $(title) in *"(0 errors)"*) ;; *) fail "toggle: title $(title)" ;; esac
    case $(title) in *"*"*) fail "toggle: still marked changed after saving: $(title)" ;; esac
    shot edit-toggle
    same_trace toggle "a" ""
    # F5 starts the simulator on the saved chart.
    keys F5
    s=$(x_wait_window '^tq5$' 15) || true
    if [ -n "$s" ]; then
        sleep 1
        x_click "$s" $QUIT
        x_wait_gone '^tq5$' 10 || fail "F5: the simulator did not quit"
    else
        fail "F5: no simulator window"
    fi
    # Undo everything: the file saved is the empty chart again, byte for byte.
    for _ in $(seq 12); do keys ctrl+z; done
    save_and_wait mine/toggle.gt
    cmp -s mine/toggle.gt toggle-empty.gt || { fail "toggle: undo all gives another chart"; diff mine/toggle.gt toggle-empty.gt | head; }
    [ -f mine/toggle.gt~ ] || fail "toggle: no backup toggle.gt~"
    for _ in $(seq 12); do keys ctrl+y; done
    save_and_wait mine/toggle.gt
    same_trace toggle "a" ""
    quit_edit toggle
fi

empty_chart parallel '"go" : event "b" : bool "c" : bool "d" : bool' '"motor" : bool "valve" : bool' >mine/parallel.gt
if start_edit parallel mine/parallel; then
    keys Return
    receptivity 0 go
    keys a
    action 2 valve N
    keys Left
    action 1 motor N
    keys Return
    receptivity 1 b
    keys Down Up Up Right Return
    receptivity 2 c
    keys Down l Up Up Up Up Return
    receptivity 3 d
    keys l Up Up Left Down Return
    save_and_wait mine/parallel.blif
    shot edit-parallel
    same_trace parallel "go" "b c d"
    quit_edit parallel
fi

# A misspelled name is checked as it is typed, before Enter: its message in
# the dialog, transition 0 framed red and the title counting it, the chart
# not marked changed; mended, all of it goes. Left undeclared after Enter,
# it stays framed red and counted.
cp "$examples"/toggle.gt mine/typo.gt
if start_edit typo mine/typo; then
    keys Down e
    d=$(x_wait_window '^transition 0: receptivity$' 10) || true
    if [ -n "$d" ]; then
        sleep 0.3
        x_key "$d" ctrl+a
        x_type "$d" "aa"
        sleep 0.5
        x_shot "$shots/edit-typing.png" "$d"
        shot edit-typing-chart
        case $(title) in *"typo.gt (1 error)"*) ;; *) fail "typing: title $(title)" ;; esac
        [ "$(red_pixels edit-typing "400 70 10 58")" -gt 20 ] || fail "typing: no message in the dialog"
        expect_pixel edit-typing-chart "60 163" $red "the red frame over transition 0 while typing"
        x_key "$d" BackSpace
        sleep 0.5
        x_shot "$shots/edit-typing-mended.png" "$d"
        shot edit-typing-mended-chart
        case $(title) in *"typo.gt (0 errors)"*) ;; *) fail "typing mended: title $(title)" ;; esac
        [ "$(red_pixels edit-typing-mended "400 70 10 58")" = 0 ] || fail "typing mended: a message in the dialog"
        [ "$(pixel edit-typing-mended-chart 60 163)" = "$red" ] && fail "typing mended: transition 0 still framed red"
        x_type "$d" "a"
        sleep 0.3
        x_key "$d" Return
        o=$(x_wait_window '^declare aa$' 10) || true
        [ -n "$o" ] || fail "typo: aa not offered for declaration"
        [ -n "$o" ] && { sleep 0.3; x_key "$o" Escape; }
    else
        fail "typo: no receptivity field"
    fi
    sleep 0.5
    shot edit-typo-selected
    keys Up
    sleep 0.5
    case $(title) in *"typo.gt * (1 error)"*) ;; *) fail "typo: title $(title)" ;; esac
    shot edit-typo
    # Transition 0 at grid (3, 4): its red frame two pixels outside its box,
    # step 0 at (3, 2) framed in blue five pixels outside.
    expect_pixel edit-typo "60 163" $red "the red frame over transition 0"
    expect_pixel edit-typo "90 100" $blue "the blue frame over step 0"
    # A right click on step 1 selects it and opens its commands; the first,
    # Sequence, adds transition 2 and step 2 after it.
    xdotool mousemove --window "$w" 90 240 sleep 0.2 click 3 sleep 0.5
    shot edit-menu
    xdotool key Down Return
    sleep 0.5
    # Closing asks: Escape stays, then Enter saves and ends.
    before=$(boxes)
    x_click "$w" 950 31
    b=$(new_box "$before") || true
    if [ -n "$b" ]; then
        sleep 0.3
        x_key "$b" Escape
        sleep 1
        xdotool search --onlyvisible --name '^$' 2>/dev/null | grep -qx "$b" && fail "typo: the question stays after Escape"
        kill -0 "$pid" 2>/dev/null || fail "typo: Escape closed the editor"
        x_click "$w" 950 31
        b=$(new_box "$before") || true
        [ -n "$b" ] && { sleep 0.3; close_box "$b"; }
        status=$(x_wait_exit "$pid" 10)
        [ "$status" = 0 ] || fail "typo: status $status after saving"
        grep -q '"aa"' mine/typo.gt || fail "typo: the change was not saved on closing"
        grep -q '^NS: 2 ' mine/typo.gt || fail "typo: no step 2 from the menu's Sequence"
        [ -f mine/typo.blif ] && fail "typo: an automaton written for a chart with an error"
    else
        fail "typo: closing with a change asked nothing"
        kill "$pid"
    fi
fi

# A new chart: names typed but not declared are declared as the user
# chooses; a drag moves a step by whole cells; n numbers it, i makes it
# initial; closing saves when asked.
if start_edit fresh mine/fresh; then
    case $(title) in *"fresh.gt ("*) ;; *) fail "fresh: title $(title)" ;; esac
    keys Return e
    in_dialog "transition 0: receptivity" "x" Return
    o=$(x_wait_window '^declare x$' 10) || true
    [ -n "$o" ] && { sleep 0.3; x_key "$o" l; x_wait_gone '^declare x$' 5; } || fail "fresh: x not offered"
    keys Down e
    d=$(x_wait_window '^step 1: actions$' 10) || true
    if [ -n "$d" ]; then
        sleep 0.3
        x_type "$d" y
        x_key "$d" Tab Tab Return
        o=$(x_wait_window '^declare y$' 10) || true
        [ -n "$o" ] && { sleep 0.3; x_key "$o" o; x_wait_gone '^declare y$' 5; } || fail "fresh: y not offered"
        sleep 0.3
        x_key "$d" Escape
    else
        fail "fresh: no action form"
    fi
    # Step 1 at grid (2, 6) dragged two cells right.
    xdotool mousemove --window "$w" 60 240 sleep 0.2 mousedown 1 sleep 0.2 mousemove --window "$w" 90 242 \
        sleep 0.2 mousemove --window "$w" 120 242 sleep 0.2 mouseup 1
    sleep 0.5
    # The dragged step, still selected, numbered 7 and made initial.
    keys n
    in_dialog "step 1: number" 7 Return
    keys i
    shot edit-fresh
    before=$(boxes)
    x_click "$w" 950 31
    b=$(new_box "$before") || true
    [ -n "$b" ] && { sleep 0.3; close_box "$b"; } || fail "fresh: closing with changes asked nothing"
    status=$(x_wait_exit "$pid" 10)
    [ "$status" = 0 ] || fail "fresh: status $status"
    grep -q '"x" : bool' mine/fresh.gt || fail "fresh: x not declared as a level input"
    grep -q '"y" : bool' mine/fresh.gt || fail "fresh: y not declared as an output"
    grep -Eq "^IS: 7 4 6 " mine/fresh.gt || fail "fresh: step 1 not moved to (4, 6), numbered 7, initial: $(grep -E '^[IN]S: [17] ' mine/fresh.gt)"
    [ -f mine/fresh.blif ] || fail "fresh: no automaton written for a chart without errors"
fi

# A taller window: the sliders reach only what the sheet cannot show, so
# End leaves a chart that now fits at the top of the sheet.
empty_chart tall '"a" : event' '"lamp" : bool' >mine/tall.gt
if start_edit tall mine/tall; then
    for _ in $(seq 5); do keys Return Down; done
    keys Home
    xdotool windowsize "$w" 1000 960
    sleep 1
    keys End
    sleep 0.5
    shot edit-tall
    # Step 0's square at grid (3, 2), 30 pixels a cell, below the sheet's top at 60.
    [ "$(ticked edit-tall "90 110")" = 1 ] || [ "$(ticked edit-tall "75 120")" = 1 ] ||
        fail "tall: step 0 scrolled away after End in a window that shows it all"
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 1000x960' || fail "tall: the window did not grow"
    kill "$pid"
    wait "$pid" 2>/dev/null
fi

# A file the reader refuses opens nowhere: an alert, then status 1.
printf 'Name: 12\n' >mine/bad.gt
before=$(boxes)
"$edit" mine/bad >bad.out 2>bad.err &
pid=$!
b=$(new_box "$before") || true
if [ -n "$b" ]; then
    sleep 0.3
    x_shot "$shots/edit-bad.png"
    xdotool search --onlyvisible --name '^tq5-edit' >/dev/null 2>&1 && fail "bad: an editor window beside the alert"
    close_box "$b"
else
    fail "bad: no alert"
fi
status=$(x_wait_exit "$pid" 10)
[ "$status" = 1 ] || fail "bad: status $status"
[ -s bad.err ] || fail "bad: nothing on standard error"

[ "$failures" = 0 ]
