#!/usr/bin/env bash
# A start with the user's files: today's notes from two blocks, the label, today's event, an enabled alarm
# and the month history file, shown on the clock screen, in the menu, and by item 7; item 8 switches the
# left pane to the calendar and back.
source "$(dirname "$0")/lib.sh"

workdir files
put_file notepad.dat "12-23-2024" "Yesterday's note" "*" "12-24-2024" "Buy milk" "Call Ann" "*" \
  "12-25-2024" "Tomorrow" "*" "12-24-2024" "Wrap presents" "*"
# Files from older machines may carry upper-case names.
put_file ALMANAC.DAT "LFamily Almanac" "12-25(Christmas)" "12-24(Christmas Eve)" "12-24(Not read)"
put_file alrm.dat "12-24-2024" "E07:30:35Dentist"
put_file Dec.dat \
  "E12241968 Apollo 8 orbits the Moon" \
  "B12241809 Kit Carson" \
  "E12240000CChristmas Eve" \
  "E122419993Shown on a Tuesday" \
  "E122419995Shown on a Thursday" \
  "E12251990 Another day" \
  "E1224"
start_almanac files "FAKETIME=@2024-12-24 09:30:05"
wait_for "Any key for MENU."

at 7 17 "Notepad"
at 8 4 "════════════════════════════════"
at 9 5 "Buy milk"
at 10 5 "Call Ann"
at 11 5 "Wrap presents"
[ -z "$(row_text 12 | cut -c4-35 | tr -d ' ')" ] || fail "row 12 of the notepad is not empty"
# The notes of other days are not in the pane (the quotation below it may hold any word).
pane=$(for r in $(seq 8 17); do row_text "$r" | cut -c1-40; done)
for other in "Yesterday's note" "Tomorrow"; do
  ! grep -qF -- "$other" <<<"$pane" || fail "\"$other\" is in the notepad pane"
done
pass "today's two blocks of notes in the notepad pane"

at 7 51 "Family Almanac"
at 18 32 "(Christmas Eve)"
reject_screen "(Not read)"
at 3 64 "Dec 24 2024"
at 9 46 "Day of Week:  Tuesday"
at 10 46 "Day of year:  359 "
at 11 46 "Days to go:   7 "
pass "label, today's event and the panel for 12-24-2024"

open_menu
at 9 26 " 4  Set Alarm  α"
at 6 26 "»1  Go back to clock display"
pass "the menu marks the enabled alarm"

keys 7
wait_for "Events occuring on 12-24 in history..."
at 2 2 "Events occuring on 12-24 in history..."
at 5 2 "  In 1968 Apollo 8 orbits the Moon"
at 6 2 "Born 1809 Kit Carson"
at 7 2 "          Christmas Eve"
at 8 2 "  In 1999 Shown on a Tuesday"
[ -z "$(row_text 9 | tr -d ' ')" ] || fail "an entry that should be filtered out shows on row 9"
reject_screen "Thursday"
reject_screen "Another day"
at 21 30 "Press ENTER to continue."
keys Enter
wait_for "Any key for MENU."
at 9 5 "Buy milk"
pass "item 7: this day in history"

open_menu
keys 8
wait_for "Any key for MENU."
at 7 16 "Dec 2024"
at 10 1 "   1    2    3    4    5    6    7"
reject_screen "Buy milk"
open_menu
keys 8
wait_for "Any key for MENU."
at 9 5 "Buy milk"
pass "item 8 switches to the calendar and back"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
expect_file alrm.dat $'12-24-2024\r\nE07:30:35Dentist\r\n'

# A note that cannot be saved (a directory stands where notepad.dat should be) is not lost without a word:
# one line names the file and why, until a key, and the clock comes back.
workdir unsaved
mkdir "$(dir_of)/notepad.dat"
start_almanac unsaved "FAKETIME=@2024-12-24 09:30:05"
open_menu
keys 5
wait_for "Type number of choice: "
type_line 1
wait_for "Enter date as MM-DD-YYYY: "
type_line ""
type_line "Call Ann"
type_line "*"
wait_for_re "NOTEPAD.DAT could not be written \(.+\); nothing was saved\." 5
keys x
wait_for "Any key for MENU." 3
[ -d "$(dir_of)/notepad.dat" ] || fail "the directory in place of notepad.dat was touched"
pass "a note that cannot be saved says so, then the clock"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
