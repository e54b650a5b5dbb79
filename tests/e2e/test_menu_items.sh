#!/usr/bin/env bash
# The main menu: marking with the arrows, ignored keys, item 1, notepad maintenance (item 5: add, delete
# today's, delete the file) and the screen message of item 6.
source "$(dirname "$0")/lib.sh"

start_almanac menu "FAKETIME=@2024-03-01 08:15:05"

open_menu
at 6 26 "»1  Go back to clock display"
for item in " 2  DOS Shell" " 3  Enter New Time/Date" " 5  Notepad Maintenance" " 6  Leave a Screen Message" \
  " 7  Events this day in History" " 8  Toggle notepad/calendar" " 9  Utilities"; do
  expect_screen "$item"
done
at 2 36 "MAIN MENU"
at 20 14 "Press a number, or use up/down arrow and press ENTER."
keys Up
wait_at 14 26 "»9  Utilities"
at 6 26 " 1  Go back to clock display"
keys x
keys F1
keys Escape
sleep 0.3
at 14 26 "»9  Utilities"
expect_screen "MAIN MENU"
keys Down
wait_at 6 26 "»1  Go back to clock display"
keys Down Down
wait_at 8 26 "»3  Enter New Time/Date"
keys Up
wait_at 7 26 "»2  DOS Shell"
keys Down Enter
wait_for "Enter new date (mm-dd-yyyy): ?"
type_line ""
wait_for "Enter new time (hh:mm:ss): ?"
type_line ""
wait_for "Any key for MENU."
pass "arrows mark the items, other keys are ignored, ENTER runs the marked item"

open_menu
keys 1
wait_for "Any key for MENU."
reject_screen "MAIN MENU"
pass "item 1 goes back to the clock"

open_menu
keys 5
wait_for "Type number of choice:"
at 10 25 "1  Add text to the notepad."
at 11 25 "2  Delete today's notepad information."
at 12 25 "3  Delete entire notepad data file."
type_line 4
wait_for "MAIN MENU"
keys 5
wait_for "Type number of choice:"
type_line 1
wait_for "Enter date as MM-DD-YYYY:"
at 3 17 "Enter date note should appear, or ENTER for today."
at 18 23 "Press ENTER at end of each line."
at 19 21 "Type * on a blank line when finished."
type_line ""
wait_at 7 24 ">"
type_line "Buy milk"
wait_at 8 24 ">"
type_line "Call Ann, 5 pm"
wait_at 9 24 ">"
type_line "*"
wait_for "Any key for MENU."
expect_file notepad.dat $'03-01-2024\r\nBuy milk\r\nCall Ann, 5 pm\r\n*\r\n'
at 7 17 "Notepad"
at 9 5 "Buy milk"
at 10 5 "Call Ann, 5 pm"
pass "item 5, choice 1: a block of notes appended and shown"

open_menu
keys 5
wait_for "Type number of choice:"
type_line 2
wait_for "Any key for MENU."
expect_file notepad.dat $'Deleted 03-01-2024\r\nBuy milk\r\nCall Ann, 5 pm\r\n*\r\n'
reject_screen "Buy milk"
at 7 16 "Mar 2024"
pass "item 5, choice 2: today's notes marked deleted, the calendar again"

open_menu
keys 5
wait_for "Type number of choice:"
type_line 3
wait_for "ARE YOU SURE? (Y/N)"
at 11 26 "ARE YOU SURE? (Y/N)"
type_line yes
wait_for "MAIN MENU"
[ -e "$(dir_of)/notepad.dat" ] || fail "an answer other than Y deleted notepad.dat"
keys 5
wait_for "Type number of choice:"
type_line 3
wait_for "ARE YOU SURE? (Y/N)"
type_line y
wait_for "MAIN MENU"
[ ! -e "$(dir_of)/notepad.dat" ] || fail "notepad.dat was not deleted"
keys 1
wait_for "Any key for MENU."
pass "item 5, choice 3: the file deleted only after Y"

message='Meeting, at "3" sharp'
open_menu
keys 6
wait_for "Type Message in box:"
at 9 10 "Type Message in box:"
expect_colour 10 10 - 12
expect_colour 13 71 0 0
type_line "$message"
wait_for "MESSAGE: $message"
at 20 $((35 - (${#message} + 1) / 2)) "MESSAGE: $message"
pass "item 6: the screen message in place of the quotation"

open_menu
keys 6
wait_for "Type Message in box:"
type_line ""
wait_for "Any key for MENU."
reject_screen "MESSAGE:"
[[ "$(row_text 21)" =~ \(.*\)\ *$ ]] || fail "no quotation after the message was cleared"
pass "item 6: an empty message brings the quotation back"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
