#!/usr/bin/env bash
# The real terminal: at exactly 80 x 25 the screen fills the window, and at 80 x 24 its first 24 rows do; a
# larger window shows it in the middle on the terminal's own background and a resize centres it again, also
# while the hour's tune plays; a window smaller than 80 x 23 gets a notice of the size needed and
# the size now until it is large enough again, and Esc there ends the program as it does on the clock
# screen; add-event mode works in any window that holds its lines; and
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
tmx resize-window -t resize -x 80 -y 24
wait_for "Esc to quit." 5
[ "$(window | wc -l)" = 24 ] || fail "the window is not 24 rows"
at 2 30 "   Corvane Almanac   "
at 9 46 "Day of Week:  Friday"
at 23 59 "Esc to quit."
expect_colour 24 80 - 1
reject_screen "Please enlarge"
pass "80 x 24: the screen's first 24 rows fill the window"

# expect_notice COLUMNS LINES: the notice names the size needed and the size now, and how to end, in lines
# short enough for a narrow window.
expect_notice() {
  wait_for "to 80 x 23 (now $1 x $2)." 5
  expect_screen "Please enlarge the terminal"
  expect_screen "Ctrl-C ends the program."
  reject_screen "Corvane Almanac"
}
tmx resize-window -t resize -x 70 -y 20
expect_notice 70 20
tmx resize-window -t resize -x 79 -y 30
expect_notice 79 30
tmx resize-window -t resize -x 80 -y 22
expect_notice 80 22
pass "smaller than 80 x 23: the notice"

# 80 x 24 less tmux's status line: the clock screen whole, one row that carries nothing left out.
tmx resize-window -t resize -x 80 -y 23
wait_for "Esc to quit." 5
[ "$(window | wc -l)" = 23 ] || fail "the window is not 23 rows"
reject_screen "Please enlarge"
expect_screen "Corvane Almanac"
expect_screen "Day of Week:  Friday"
window | sed -n 22p | grep -q "Any key for MENU.*Esc to quit." || fail "the hints are not on the last row but one: $(window)"
keys m
wait_for "MAIN MENU" 5
expect_screen " 9  Utilities"
expect_screen "Press a number, or use up/down arrow and press ENTER."
keys 1
wait_for "Esc to quit." 5
# Each redraw takes the other colour scheme: a second visit to the menu brings back the first.
keys m
wait_for "MAIN MENU" 5
keys 1
wait_for "Esc to quit." 5
pass "80 x 23: the clock screen and the menu whole, a row that carries nothing left out"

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
tmx resize-window -t resize -x 60 -y 20
expect_notice 60 20
keys q
sleep 0.5
expect_notice 60 20
keys Escape
[ "$(wait_exit 5)" = 0 ] || fail "Esc under the notice: exit status $(wait_exit)"
expect_screen "Thank you for using the Corvane Almanac."
pass "Esc under the notice ends the program from the clock screen; other keys do nothing there"

# The hour's tune plays for about fifteen seconds; the window follows a resize meanwhile.
start_almanac tune "FAKETIME=@2024-03-01 13:59:57" "ALMANAC_SOUND=wav:$E2E_ROOT/tune.wav"
wait_for_re " 2:00:0[0-2] pm" 10
held=$(screen | grep -oE " 2:00:0[0-2] pm")
tmx resize-window -t tune -x 120 -y 34
eventually 3 "the screen centred at 120 x 34 during the tune" window_shows 6 50 "   Corvane Almanac   "
tmx resize-window -t tune -x 70 -y 20
expect_notice 70 20
tmx resize-window -t tune -x 100 -y 30
eventually 3 "the screen back at 100 x 30 during the tune" window_shows 4 40 "   Corvane Almanac   "
expect_screen "$held"
wait_for_re " 2:00:(1[0-9]|2[0-9]) pm" 25
pass "a resize while the hour's tune plays is followed at once"
keys Escape
wait_exit >/dev/null

# Add-event mode needs no more of the window than its lines.
E2E_SIZE=50x16
start_almanac add -- ADD
E2E_SIZE=100x30
wait_for "MM-DD(Birthday or event)" 5
reject_screen "Please enlarge"
type_line "07-04July"
wait_for "Event, 07-04July has been added" 5
[ "$(wait_exit 5)" = 0 ] || fail "add-event mode in 50 x 16: exit status $(wait_exit)"
expect_file almanac.dat $'07-04July\r\n'
E2E_SIZE=30x10
start_almanac add-small -- ADD
E2E_SIZE=100x30
wait_for "to 43 x 13 (now 30 x 10)." 5
tmx resize-window -t add-small -x 50 -y 16
wait_for "MM-DD(Birthday or event)" 5
type_line "12-25Xmas"
[ "$(wait_exit 5)" = 0 ] || fail "add-event mode after the notice: exit status $(wait_exit)"
expect_file almanac.dat $'12-25Xmas\r\n'
pass "add-event mode in a window that holds its lines; the notice in one that does not"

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

# A TERM of 10 KB is quoted in its first 60 characters.
python3 "$E2E_HERE/pty_output.py" "$E2E_ROOT/pty.out" env "TERM=$(printf 'x%.0s' $(seq 10000))" ALMANAC_SOUND=none "$ALMANAC"
[ $? = 1 ] || fail "a 10 KB TERM: not status 1"
grep -q "^almanac: unknown terminal type \"$(printf 'x%.0s' $(seq 60))…\": set TERM to" "$E2E_ROOT/pty.out" ||
  fail "a 10 KB TERM: $(head -c 200 "$E2E_ROOT/pty.out")"
[ "$(wc -c <"$E2E_ROOT/pty.out")" -lt 300 ] || fail "a 10 KB TERM was echoed whole"
pass "a 10 KB TERM is quoted in part"

# A terminal that hangs up without a signal ends the program cleanly.
workdir hangup
[ "$(python3 "$E2E_HERE/hangup.py" "$ALMANAC" "$(dir_of)")" = 129 ] || fail "a hung-up terminal did not end the program"
pass "input that ends: the program ends with status 129"
