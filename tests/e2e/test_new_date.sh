#!/usr/bin/env bash
# Item 3: an improper date gets the error screen and the menu; a new date moves the almanac, the calendar
# and the date box and finds that day's event; a new time moves the clock; "today" goes back.
source "$(dirname "$0")/lib.sh"

workdir date
put_file almanac.dat "12-25(Christmas)" "03-01(Spring term)"
start_almanac date "FAKETIME=@2024-03-01 08:15:05"
wait_for "Any key for MENU."
at 18 34 "(Spring term)"

open_menu
keys 3
wait_for "Enter new date (mm-dd-yyyy): ?"
at 10 25 "Enter new date (mm-dd-yyyy): ?"
type_line 13-01-1995
wait_for "Improper entry of time or date; please re-try."
at 10 20 "Improper entry of time or date; please re-try."
wait_for "MAIN MENU" 5
pass "an improper date: the error screen, then the menu"

keys 3
wait_for "Enter new date (mm-dd-yyyy): ?"
type_line 12-25-94
wait_for "Enter new time (hh:mm:ss): ?"
at 11 25 "Enter new time (hh:mm:ss): ?"
type_line ""
wait_for "Any key for MENU."
at 3 64 "Dec 25 1994"
at 7 16 "Dec 1994"
at 10 21 "   1    2    3"
at 11 1 "   4    5"
at 14 1 "  25   26   27   28   29   30   31"
at 9 46 "Day of Week:  Sunday"
at 10 46 "Day of year:  359 "
at 11 46 "Days to go:   6 "
at 18 34 "(Christmas)"
reject_screen "Spring term"
at 3 5 "8:15:"
pass "12-25-94 moves the almanac to 12-25-1994"

open_menu
keys 3
wait_for "Enter new date (mm-dd-yyyy): ?"
type_line ""
wait_for "Enter new time (hh:mm:ss): ?"
type_line 10:00
# The program's own clock is moved (the system clock only with ALMANAC_SET_SYSTEM_CLOCK=1); the note says so.
wait_for_re "^ {23}NOTE:  (DOS time in CMOS|Almanac time) has been changed\.$"
wait_for "Any key for MENU." 5
wait_for_re "^ +10:00:0[0-9] am" 3
at 3 64 "Dec 25 1994"
pass "a new time moves the clock, the date stays"

open_menu
keys 3
wait_for "Enter new date (mm-dd-yyyy): ?"
type_line ToDay
wait_for "Any key for MENU."
at 3 64 "Mar 1 2024"
at 7 16 "Mar 2024"
at 18 34 "(Spring term)"
pass "\"today\" goes back to the system date"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
