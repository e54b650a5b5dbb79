#!/usr/bin/env bash
# Two copies in one directory: the first shows today's note, the second adds another, and the first then
# deletes today's notes. Only the note the first copy showed is marked deleted; the one added meanwhile
# stays in notepad.dat and the first copy's notepad pane shows it.
source "$(dirname "$0")/lib.sh"

now="FAKETIME=@2024-03-01 10:00:05"
workdir shared
put_file notepad.dat "03-01-2024" "Buy milk" "*"

start_almanac first IN=shared "$now"
wait_for "Buy milk"

start_almanac second IN=shared "$now"
wait_for "Buy milk"
add_today_notes "Call Ann"
wait_for "Call Ann" 10
on shared
expect_file notepad.dat $'03-01-2024\r\nBuy milk\r\n*\r\n03-01-2024\r\nCall Ann\r\n*\r\n'

on first
reject_screen "Call Ann"
notepad_choice 2
wait_for "Any key for MENU." 10
at 9 5 "Call Ann"
reject_screen "Buy milk"
on shared
expect_file notepad.dat $'Deleted 03-01-2024\r\nBuy milk\r\n*\r\n03-01-2024\r\nCall Ann\r\n*\r\n'
pass "deleting today's notes keeps and shows the note another copy added meanwhile"
