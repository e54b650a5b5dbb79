#!/usr/bin/env bash
# Item 9, the utilities: a countdown of one minute to its tune (run alongside), one cancelled by a key, and
# the calculator with a chained operation, the clear key, a refused entry and a division by zero.
source "$(dirname "$0")/lib.sh"

open_utilities() {
  open_menu
  keys 9
  wait_for "Select one..."
}

timer_wav="$E2E_ROOT/timer.wav"
start_almanac timer "FAKETIME=@2024-03-01 08:15:05" "ALMANAC_SOUND=wav:$timer_wav"
open_utilities
at 10 20 "Select one..."
at 11 25 "1  Countdown Timer"
at 12 25 "2  Calculator"
at 13 25 "3  Phone Dialer"
at 14 25 "?"
expect_colour 10 20 14 1
type_line 1
wait_for "Enter number of minutes (1-120):"
type_line 1
wait_at 10 36 " 0:00:59"
wait_at 10 36 " 0:00:58" 3
at 23 26 "Press any key to cancel timer."
expect_colour 10 39 14 4
expect_colour 12 47 0 0
timer_started=$SECONDS
pass "the countdown starts at 0:00:59"

start_almanac calc "FAKETIME=@2024-03-01 08:15:05"
open_utilities
type_line 2
wait_for "First Entry and function (+,-,*,/):"
at 10 20 "First Entry and function (+,-,*,/):"
expect_colour 15 15 14 4
expect_colour 17 69 0 0
keys 1 2
wait_at 15 16 "12"
keys +
wait_at 15 25 "+"
wait_for "Next Entry (then press ENTER):     ?"
type_line abc
wait_for "Redo from start"
type_line 3
wait_at 15 48 "=    15"
at 15 35 " 3"
at 19 12 "Press a new function key, C to clear, or other key to quit."
keys '*'
wait_at 15 15 " 15     *"
wait_for "Next Entry (then press ENTER):     ?"
type_line 2
wait_at 15 48 "=    30"
keys -
wait_at 15 15 " 30     -"
type_line 35
wait_at 15 48 "=   -5"
pass "12 + 3 = 15, then * 2 = 30, then - 35 = -5"

keys c
wait_for "First Entry and function (+,-,*,/):"
[ -z "$(row_text 15 | cut -c16-67 | tr -d ' ')" ] || fail "the box is not empty after C"
keys +
wait_at 15 25 "+"
type_line 5
wait_at 15 48 "=    5"
pass "C clears: + 5 from a total of 0 gives 5"

keys /
wait_for "Next Entry (then press ENTER):     ?"
type_line 0
wait_for "Division by zero; the calculation was abandoned."
reject_screen "First Entry"
keys x
wait_for "Any key for MENU." 5
pass "a division by zero says so and, after a key, leaves the calculator for the clock"

open_utilities
type_line 2
wait_for "First Entry and function (+,-,*,/):"
[ -z "$(row_text 15 | cut -c16-67 | tr -d ' ')" ] || fail "the calculator did not open empty"
keys 7 +
wait_for "Next Entry (then press ENTER):     ?"
type_line 1
wait_at 15 48 "=    8"
keys Escape
wait_for "Any key for MENU."
pass "the calculator opens empty again; another key leaves it"

open_utilities
type_line 4
wait_for "Any key for MENU."
pass "another answer in the utilities menu goes back to the clock"

# A countdown cancelled by a key.
open_utilities
type_line 1
wait_for "Enter number of minutes (1-120):"
type_line 500
wait_at 10 36 " 1:59:59"
wait_at 10 36 " 1:59:58" 3
keys x
wait_for "Any key for MENU." 3
pass "500 minutes count from 1:59:59; a key cancels"
keys Escape
wait_exit >/dev/null

# The one-minute count ends on 0:00:00 with the tune, then the clock.
on timer
remaining=$((75 - (SECONDS - timer_started)))
wait_at 10 36 " 0:00:30" $remaining
wait_at 10 36 " 0:00:00" 40
wait_for "Any key for MENU." 8
wav sequence "$timer_wav" 0.1 1047 1319 3136 1047 1319 3136 1047 1319 3136 1047 1319 3136 >/dev/null ||
  fail "the timer's tune is not in the sound:
$(wav notes "$timer_wav")"
pass "one minute counted down to 0:00:00, the tune, the clock again"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
