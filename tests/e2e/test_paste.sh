#!/usr/bin/env bash
# Pasting: the terminal marks a paste, and the program types its first line into the field being edited,
# never presses ENTER and drops the rest, so that no pasted line runs as menu commands. Outside a field
# a paste is one key that types nothing.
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
