#!/usr/bin/env bash
# A running clock reads again, within the minute, a data file that another program changed: here a second
# copy in add-event mode puts today's event into almanac.dat, and the clock's screen shows it.
source "$(dirname "$0")/lib.sh"

workdir watched
put_file almanac.dat "LDesk" "12-25(Christmas)"
# Twenty seconds before the turn of the minute, where the clock looks at its files again: time enough
# for the other copy to add its event first, and a whole minute more if a loaded machine keeps it longer.
start_almanac watched "FAKETIME=@2024-03-01 08:15:40"
wait_for "Any key for MENU."
reject_screen "(Synced tea)"

start_almanac adder "FAKETIME=@2024-03-01 08:15:45" IN=watched -- ADD
wait_for "Add date and event in this format:"
type_line "03-01(Synced tea)"
[ "$(wait_exit)" = 0 ] || fail "add-event mode ended with status $(wait_exit)"

on watched
wait_at 18 34 "(Synced tea)" 65
expect_screen "Any key for MENU."
pass "today's event added by another copy shows on the running clock within the minute"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
