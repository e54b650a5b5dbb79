#!/usr/bin/env bash
# Pasting: the terminal marks a paste, and the program types its first line into the field being edited,
# never presses ENTER and drops the rest, so that no pasted line runs as menu commands; in the notepad's note
# lines a paste of several lines is that many lines. Outside a field a paste is one key that types nothing.
source "$(dirname "$0")/lib.sh"

# paste TEXT: pastes TEXT as a terminal does, marked when the program asked for it.
paste() {
  tmx set-buffer -b e2e -- "$1"
  tmx paste-buffer -p -d -b e2e -t "$E2E_NAME"
}

start_almanac message "FAKETIME=@2024-03-01 08:15:05"
open_menu
keys 6
wait_for "Type Message in box:"
paste $'Line one\nLine two 5'
wait_at 11 10 "Line one"
sleep 0.5
at 11 10 "Line one  "
expect_screen "Type Message in box:"
keys " ok"
type_line ""
wait_for "MESSAGE: Line one ok"
reject_screen "MAIN MENU"
pass "a two-line paste into the screen message types its first line only and presses no ENTER"

# On the clock screen a paste is one key: it opens the menu, and nothing of it picks an item.
paste $'5\n3'
wait_for "MAIN MENU" 5
sleep 0.5
expect_screen "MAIN MENU"
reject_screen "Add text to the notepad."
keys 1
wait_for "Any key for MENU." 5
pass "a paste on the clock screen opens the menu and picks nothing there"

start_almanac add -- ADD
wait_for "MM-DD(Birthday or event)" 5
paste $'07-04Independence Day\r\n12-25Christmas\n'
wait_at 13 10 "07-04Independence Day"
sleep 0.5
[ ! -e "$(dir_of)/almanac.dat" ] || fail "the paste pressed ENTER"
type_line ""
[ "$(wait_exit 5)" = 0 ] || fail "add-event mode: exit status $(wait_exit)"
expect_file almanac.dat $'07-04Independence Day\r\n'
pass "a paste in add-event mode: its first line, added only on ENTER"

# In the notepad, whose entry is a series of lines, a paste of several lines is that many note lines; what
# the block cannot take is said.
start_almanac notes "FAKETIME=@2024-03-01 08:15:05"
new_note_for_today() {
  open_menu
  keys 5
  wait_for "Type number of choice:"
  type_line 1
  wait_for "Enter date as MM-DD-YYYY:"
  type_line ""
  wait_for "Type * on a blank line when finished."
}
new_note_for_today
paste $'Tea\nMilk\nBread'
wait_at 9 24 ">Bread" 5
at 7 24 ">Tea"
at 8 24 ">Milk"
type_line "*"
wait_for "Any key for MENU." 5
expect_file notepad.dat $'03-01-2024\r\nTea\r\nMilk\r\nBread\r\n*\r\n'
pass "a paste of three lines into the notepad: three note lines"
new_note_for_today
paste $'1\n2\n3\n4\n5\n6\n7\n8'
wait_for "2 pasted lines were left out: a block ends at 6 lines or *." 5
wait_for "Any key for MENU." 8
expect_file notepad.dat $'03-01-2024\r\nTea\r\nMilk\r\nBread\r\n*\r\n03-01-2024\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n*\r\n'
pass "a paste of eight lines: six note lines, and the two left out said"
keys Escape
[ "$(wait_exit 5)" = 0 ] || fail "exit status"
