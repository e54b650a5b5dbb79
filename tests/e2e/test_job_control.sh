#!/usr/bin/env bash
# Ctrl-Z under a shell with job control: the terminal goes back to the shell in its normal modes while the
# program is stopped, and `fg` paints the whole screen again at once. Run as the terminal window's own
# command, where nothing could continue a stopped program, Ctrl-Z leaves it running with its whole screen.
source "$(dirname "$0")/lib.sh"

lib=$(libfaketime) || fail "libfaketime is not installed (the package faketime; scripts/setup.sh installs it)"
# Far from a minute's turn, whose full redraw would hide a screen left unpainted.
clock=(env "LD_PRELOAD=$lib" "FAKETIME=@2024-03-01 10:20:05" DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1 ALMANAC_SOUND=none)

# The whole clock screen, not only the seconds of its time line.
whole_screen() {
  shows "Corvane Almanac" && shows "Day of Week:  Friday" && shows "Any key for MENU." && shows "Esc to quit." &&
    shows "Mar 2024"
}

workdir shell
tmx new-session -d -x 100 -y 30 -s shell "env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
dir=$(dir_of)
eventually 5 "the shell did not start" shows '$'
type_line "cd $(printf %q "$dir") && (echo \$BASHPID >.pid; exec $(printf '%q ' "${clock[@]}" "$ALMANAC"))"
eventually 5 "the program did not start" test -s "$dir/.pid"
pid=$(cat "$dir/.pid")
wait_for "Any key for MENU."
keys C-z
wait_for "Stopped" 5
eventually 5 "the program is not stopped" test "$(state_of "$pid")" = T
[ "$(grid_offset)" = "0 0" ] || fail "the program's screen stays while it is stopped"
type_line "stty -a >.stty"
eventually 5 "stty did not run" test -s "$dir/.stty"
expect_cooked_modes
pass "Ctrl-Z: the shell has the terminal in its normal modes and the program is stopped"

type_line fg
eventually 2 "the whole screen did not come back at once after fg" whole_screen
first=$(row_text 3)
sleep 1.5
[ "$(row_text 3)" != "$first" ] || fail "the clock does not run after fg"
pass "fg: the whole screen at once, and the clock runs on"

keys Escape
wait_for "Thank you for using the Corvane Almanac." 5
eventually 5 "the program did not end" has_ended "$pid"

workdir direct
tmx new-session -d -x 100 -y 30 -s direct "cd $(printf %q "$(dir_of)") && echo \$\$ >.pid && exec $(printf '%q ' "${clock[@]}" "$ALMANAC")"
eventually 5 "the program did not start" test -s "$(dir_of)/.pid"
pid=$(cat "$(dir_of)/.pid")
wait_for "Any key for MENU."
keys C-z
sleep 0.5
eventually 2 "the whole screen did not come back after Ctrl-Z" whole_screen
[ "$(state_of "$pid")" != T ] || fail "the program stopped with nothing to continue it"
first=$(row_text 3)
sleep 1.5
[ "$(row_text 3)" != "$first" ] || fail "the clock does not run after Ctrl-Z"
pass "as the window's own command: Ctrl-Z leaves the program running with its whole screen"
keys Escape
eventually 5 "the program did not end" has_ended "$pid"
