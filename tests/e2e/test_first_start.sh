#!/usr/bin/env bash
# A first start in an empty directory: the clock screen with the month calendar, the default title, the
# almanac panel, a quotation and the key hints, in the first colour scheme; ESC ends it and writes nothing.
source "$(dirname "$0")/lib.sh"

start_almanac first "FAKETIME=@2024-03-01 10:20:05"
wait_for "Any key for MENU."

at 2 30 "   Corvane Almanac   "
at 3 5 "10:20:0"
at 3 64 "Mar 1 2024"
at 7 16 "Mar 2024"
at 7 54 "Almanac"
at 8 1 "   S    M    T    W    T    F    S"
at 9 3 "════════════════════════════════"
at 10 26 "   1    2"
at 11 1 "   3    4    5    6    7    8    9"
at 15 1 "  31"
at 9 46 "Day of Week:  Friday"
at 10 46 "Day of year:  61 "
at 11 46 "Days to go:   305 "
at 13 46 "Moon's Place: "
at 14 46 "Phase: "
at 23 10 "Any key for MENU."
at 23 36 "ver. 5.9"
at 23 59 "Esc to quit."
pass "clock screen layout"

# A quotation pair: the text on row 20, the author in parentheses closing row 21.
quote=$(row_text 20); author=$(row_text 21)
[[ "$quote" =~ [A-Za-z] ]] || fail "no quotation on row 20"
[[ "$author" =~ \(.*\)\ *$ ]] || fail "row 21 does not end with an author in parentheses: \"$author\""
pass "a quotation"

# Scheme 1: screen 1, title box and box interiors 12, time and date boxes 2, frames 11, shadows 0.
expect_colour 1 1 - 1
expect_colour 2 33 15 12
expect_colour 3 5 15 2
expect_colour 3 64 15 2
expect_colour 6 41 11 11
expect_colour 8 44 - 12
expect_colour 17 46 0 0
expect_colour 7 16 15 1
pass "first colour scheme"

reject_screen "Notepad"
keys Escape
wait_for "Thank you for using the Corvane Almanac." 3
status=$(wait_exit 5)
[ "$status" = 0 ] || fail "exit status $status after ESC"
wait_for "EXITED 0"
grep -qE '(^|[ ;])icanon($|[ ;])' "$(dir_of)/.stty" || fail "the terminal was not restored: $(cat "$(dir_of)/.stty")"
left=$(cd "$(dir_of)" && ls)
[ -z "$left" ] || fail "files written by a start and ESC: $left"
pass "ESC ends the program, the terminal is restored and nothing is written"
