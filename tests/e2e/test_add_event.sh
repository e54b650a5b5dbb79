#!/usr/bin/env bash
# Add-event mode: "ADD" as the whole command tail takes one line, appends it to almanac.dat with CR LF,
# confirms it and ends; the next start on that day shows the event. A longer tail starts the clock.
source "$(dirname "$0")/lib.sh"

workdir add
put_file almanac.dat "LHome"
start_almanac add "FAKETIME=@2024-03-01 08:15:05" -- ADD
wait_for "Add date and event in this format:"
at 10 10 "Add date and event in this format:"
at 12 10 "MM-DD(Birthday or event)"
expect_colour 10 10 14 1
expect_colour 10 1 - 1
reject_screen "Wait..."
type_line "07-04Independence Day, picnic"
status=$(wait_exit)
[ "$status" = 0 ] || fail "add-event mode ended with status $status"
expect_file almanac.dat $'LHome\r\n07-04Independence Day, picnic\r\n'
wait_for "Event, 07-04Independence Day, picnic has been added to ALMANAC.DAT."
pass "ADD appends the line and confirms it"

workdir lower
start_almanac lower "FAKETIME=@2024-03-01 08:15:05" -- add
wait_for "Add date and event in this format:"
type_line ""
[ "$(wait_exit)" = 0 ] || fail "exit status"
wait_for "Nothing was typed; nothing was added to ALMANAC.DAT."
[ -e "$(dir_of)/almanac.dat" ] && fail "an empty entry created almanac.dat"
pass "add in small letters: an empty entry adds nothing and says so"

# Lines the clock could never show: refused with the reason, status 1, almanac.dat as it was.
workdir never
put_file almanac.dat "LHome"
for typed in "Dentist on Tuesday" "13-45Nonsense"; do
  start_almanac "never-${typed%% *}" IN=never -- ADD
  wait_for "Add date and event in this format:"
  type_line "$typed"
  [ "$(wait_exit)" = 1 ] || fail "\"$typed\": status $(wait_exit)"
  wait_for "nothing was added."
  on never
  expect_file almanac.dat $'LHome\r\n'
  on "never-${typed%% *}"
done
wait_for "13-45 is not a day of the year (MM-DD); nothing was added."
pass "a line that does not begin with a day MM-DD is refused, status 1, nothing written"

# A read-only almanac.dat (for root too: no write bit) is kept, and the screen says why.
workdir kept
put_file almanac.dat "LHome"
chmod 444 "$(dir_of)/almanac.dat"
start_almanac kept -- ADD
wait_for "Add date and event in this format:"
type_line "07-04Independence Day"
[ "$(wait_exit)" = 1 ] || fail "a refused event ended with another status than 1"
wait_for "ALMANAC.DAT could not be written (Permission denied); nothing was added."
expect_file almanac.dat $'LHome\r\n'
pass "ADD to a read-only almanac.dat: refused with the reason, status 1"

# A character typed as UTF-8 is read as its code page 437 byte, and shown again as itself.
workdir accent
start_almanac accent -- ADD
wait_for "Add date and event in this format:"
type_line "12-25Noël"
[ "$(wait_exit)" = 0 ] || fail "exit status"
expect_file almanac.dat $'12-25No\x89l\r\n'
wait_for "Event, 12-25Noël has been added to ALMANAC.DAT."
pass "a character outside ASCII typed in UTF-8 is stored in code page 437 and shown as typed"

cp "$(dir_of add)/almanac.dat" "$E2E_ROOT/july.dat"
workdir july
cp "$E2E_ROOT/july.dat" "$(dir_of)/almanac.dat"
start_almanac july "FAKETIME=@2024-07-04 08:15:05" -- add nc
wait_for "Any key for MENU."
at 18 28 "Independence Day, picnic"
at 7 56 "Home"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
expect_file almanac.dat $'LHome\r\n07-04Independence Day, picnic\r\n'
pass "\"add nc\" starts the clock, which shows the added event on 4 July"
