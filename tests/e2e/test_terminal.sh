#!/usr/bin/env bash
# The real terminal: at exactly 80 x 25 the screen fills the window; a larger window shows it in the middle
# on the terminal's own background and a resize centres it again; a window made smaller than 80 x 25 gets a
# notice until it is large enough again; and
# SIGTERM, SIGHUP and Ctrl-C end the program with the terminal given back in its normal modes and the exit
# status 128 + the signal. Input that is no terminal, or ends, and an unknown terminal type are refused or
# end the program cleanly.
source "$(dirname "$0")/lib.sh"

# The terminal modes after the program must be the cooked ones it started from.
expect_restored() {
  expect_cooked_modes
  wait_for "EXITED $1"
  reject_screen "Any key for MENU."
}

# A terminal that does not erase in colour, so that every cell of the screen is written and the corner's
# colour can be read back (tmux does not report cells it erased in a colour and nothing was written after).
E2E_SIZE=80x25
start_almanac resize "FAKETIME=@2024-03-01 08:15:05" TERM=screen-256color
E2E_SIZE=100x30
wait_for "Any key for MENU."
[ "$(window | sed -n 2p)" = "$(screen | sed -n 2p)" ] || fail "at 80 x 25 the screen is not the whole window"
at 2 30 "   Corvane Almanac   "
expect_colour 1 1 - 1
expect_colour 25 80 - 1
pass "exactly 80 x 25: the screen fills the window"
tmx resize-window -t resize -x 70 -y 20
wait_for "Please enlarge the terminal to 80 x 25."
reject_screen "Corvane Almanac"
tmx resize-window -t resize -x 79 -y 30
sleep 0.5
expect_screen "Please enlarge the terminal to 80 x 25."
tmx resize-window -t resize -x 80 -y 25
wait_for "Corvane Almanac"
wait_for "Any key for MENU."
reject_screen "Please enlarge"
at 2 30 "   Corvane Almanac   "
at 7 16 "Mar 2024"
at 9 46 "Day of Week:  Friday"
at 23 59 "Esc to quit."
expect_colour 1 1 - 1
first=$(row_text 3)
wait_for_re "8:15:[0-9][0-9] am" 2
sleep 1.2
[ "$(row_text 3)" != "$first" ] || fail "the clock stopped after the resize"
pass "smaller than 80 x 25: the notice; large enough again: the clock screen"

# window_shows ROW COL TEXT: the whole window holds TEXT at that row and column (from 1).
window_shows() {
  local line text
  line=$(window | sed -n "${1}p")
  text=$(trim "$3")
  E2E_SEEN="found \"${line:$2-1:${#text}}\""
  [ "${line:$2-1:${#text}}" = "$text" ]
}

tmx resize-window -t resize -x 100 -y 30
# 100 x 30 leaves 2 rows above and 10 columns to the left.
eventually 5 "the screen centred at 100 x 30" window_shows 4 40 "   Corvane Almanac   "
at 2 30 "   Corvane Almanac   "
at 23 10 "Any key for MENU."
for spot in "1 1" "2 50" "3 10" "28 11" "30 100" "15 91"; do
  set -- $(window_cell $spot --palette) || fail "no cell $spot in the window"
  [ "$2" = -1 ] || fail "the surround at window row ${spot% *}, column ${spot#* } has background $2, not the terminal's own"
done
expect_colour 1 1 - 1
tmx resize-window -t resize -x 121 -y 33
eventually 5 "the screen centred again at 121 x 33" window_shows 6 50 "   Corvane Almanac   "
pass "a larger window shows the screen in its middle on the terminal's own background; a resize centres it again"
keys Escape
wait_exit >/dev/null

start_almanac term "FAKETIME=@2024-03-01 08:15:05"
wait_for "Any key for MENU."
kill -TERM "$(program_pid)"
[ "$(wait_exit 5)" = 143 ] || fail "SIGTERM: exit status $(wait_exit)"
expect_restored 143
pass "SIGTERM: status 143, terminal restored"

start_almanac hup "FAKETIME=@2024-03-01 08:15:05"
wait_for "Any key for MENU."
kill -HUP "$(program_pid)"
[ "$(wait_exit 5)" = 129 ] || fail "SIGHUP: exit status $(wait_exit)"
expect_restored 129
pass "SIGHUP: status 129, terminal restored"

start_almanac interrupt "FAKETIME=@2024-03-01 08:15:05"
wait_for "Any key for MENU."
keys C-c
[ "$(wait_exit 5)" = 130 ] || fail "Ctrl-C: exit status $(wait_exit)"
expect_restored 130
pass "Ctrl-C on the clock screen: status 130, terminal restored"

start_almanac interrupt-menu "FAKETIME=@2024-03-01 08:15:05"
open_menu
keys 6
wait_for "Type Message in box:"
keys C-c
[ "$(wait_exit 5)" = 130 ] || fail "Ctrl-C in a dialogue: exit status $(wait_exit)"
expect_restored 130
pass "Ctrl-C in a dialogue: status 130, terminal restored"

# Standard input or output that is no terminal: one line on stderr and status 1, at once (a read that
# returned nothing every time used to spin for ever), also in add-event mode.
workdir pipes
cd "$(dir_of)"
for args in "" "ADD"; do
  rc=0
  timeout 5 "$ALMANAC" $args </dev/null >out 2>err || rc=$?
  [ "$rc" = 1 ] || fail "input from /dev/null${args:+ with $args}: status $rc"
  [ "$(wc -l <err)" = 1 ] && grep -q "standard input and output must be a terminal" err ||
    fail "input from /dev/null: stderr holds $(cat err)"
done
cd - >/dev/null
tmx new-session -d -x 80 -y 25 -s pipes "cd $(printf %q "$(dir_of)") && $(printf %q "$ALMANAC") >out 2>err; echo \$? >rc"
eventually 5 "output to a file did not end the program" test -s "$(dir_of)/rc"
[ "$(cat "$(dir_of)/rc")" = 1 ] && grep -q "must be a terminal" "$(dir_of)/err" || fail "output to a file: $(cat "$(dir_of)/err")"
[ ! -s "$(dir_of)/out" ] || fail "output to a file wrote to it"
pass "input or output that is no terminal: one line on stderr, status 1"

# An unknown terminal type is named, with what to do.
start_almanac unknown TERM=nosuchterm
wait_for "EXITED 1"
expect_screen 'almanac: unknown terminal type "nosuchterm": set TERM to'
pass "TERM=nosuchterm: named, with what to do"

# A terminal that hangs up without a signal ends the program cleanly.
workdir hangup
[ "$(python3 "$E2E_HERE/hangup.py" "$ALMANAC" "$(dir_of)")" = 129 ] || fail "a hung-up terminal did not end the program"
pass "input that ends: the program ends with status 129"
