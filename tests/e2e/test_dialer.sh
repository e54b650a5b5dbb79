#!/usr/bin/env bash
# The phone dialer against modems on pseudo-terminals: the port asked for once and recorded in almanac.dat,
# a refused number, the dial and hang-up commands with their carriage returns, the line speed; and a
# port read from almanac.dat, with ENTER during the dialling wait hanging up at once.
source "$(dirname "$0")/lib.sh"

open_dialer() {
  open_menu
  keys 9
  wait_for "Select one..."
  type_line 3
}

start_modem com1
start_almanac asks "FAKETIME=@2024-03-01 08:15:05" "ALMANAC_COM1=$MODEM_TTY"
open_dialer
wait_for "You have not set your communications port in the ALMANAC.DAT file."
at 1 1 "You have not set your communications port in the ALMANAC.DAT file."
at 2 1 "Is your modem connected to COM1: or COM2: (type 1 or 2) ?"
type_line 3
sleep 0.3
wait_at 2 1 "Is your modem connected to COM1: or COM2: (type 1 or 2) ?"
[ -z "$(row_text 3 | tr -d ' ')" ] || fail "the port question was not asked again on a cleared screen"
[ ! -e "$(dir_of)/almanac.dat" ] || fail "a wrong port answer was recorded"
type_line 1
wait_for "Enter number:"
at 15 20 "Enter number:"
expect_colour 15 20 14 4
expect_file almanac.dat $'PORT=COM1:\r\n'
pass "the port asked for and recorded"

type_line "(555) 555-0143"
wait_for "Invalid entry; retry..."
at 10 20 "Invalid entry; retry..."
wait_for "Enter number:" 5
reject_screen "You have not set"
[ -z "$(modem_log com1)" ] || fail "a refused number reached the modem: $(modem_log com1)"
pass "a number in brackets is refused"

type_line "5551234;ATZ"
wait_for "Invalid entry; retry..."
at 12 20 "Only digits, * # A-D , W P T ! @ - ( ) and blanks."
wait_for "Enter number:" 5
[ -z "$(modem_log com1)" ] || fail "a number with a command in it reached the modem: $(modem_log com1)"
pass "a number with a command after \";\" is refused with its reason"

type_line 555-0143
wait_modem com1 'ATDT555-0143\r'
wait_for "Lift Receiver and Press ENTER...?" 6
at 23 24 "Lift Receiver and Press ENTER...?"
# A pseudo-terminal keeps only the speed: Linux forces eight bits and no parity on it.
line=$(cat "$E2E_ROOT/com1.line")
[ "${line%% bits*}" = "speed 300" ] || fail "the port was set to $line"
[ "$(modem_log com1)" = 'ATDT555-0143\r' ] || fail "the modem received $(modem_log com1) before ENTER"
type_line ""
wait_modem com1 'ATDT555-0143\rATH\r'
wait_for "Any key for MENU."
pass "ATDT555-0143, then ATH after ENTER, at 300 bit/s"

open_dialer
wait_for "Enter number:"
type_line ""
wait_for "Any key for MENU."
[ "$(modem_log com1)" = 'ATDT555-0143\rATH\r' ] || fail "an empty number sent $(modem_log com1)"
pass "an empty number sends nothing"
keys Escape
wait_exit >/dev/null

start_modem com2
workdir known
put_file almanac.dat "PORT=COM2:"
start_almanac known "FAKETIME=@2024-03-01 08:15:05" "ALMANAC_COM2=$MODEM_TTY" "ALMANAC_COM1=/nonexistent"
open_dialer
wait_for "Enter number:"
reject_screen "You have not set"
type_line 9,555-0143
wait_modem com2 'ATDT9,555-0143\r'
dialled=$SECONDS
keys Enter
wait_modem com2 'ATDT9,555-0143\rATH\r' 3
[ $((SECONDS - dialled)) -le 2 ] || fail "ENTER during the dialling wait did not hang up at once"
wait_for "Any key for MENU."
expect_file almanac.dat $'PORT=COM2:\r\n'
pass "COM2: from almanac.dat; 9,555-0143 sent unchanged; ENTER in the wait hangs up at once"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"

# A port line naming no port of ours is reported at start and leaves the port to be asked for.
workdir invalid
put_file almanac.dat "PORT=COM3:"
start_almanac invalid "FAKETIME=@2024-03-01 08:15:05"
wait_for "Invalid COM PORT entered in ALMANAC.DAT."
at 12 1 "Invalid COM PORT entered in ALMANAC.DAT."
at 23 33 "Press ENTER to continue.?"
type_line ""
open_dialer
wait_for "You have not set your communications port in the ALMANAC.DAT file."
type_line 2
wait_for "Enter number:"
type_line ""
wait_for "Any key for MENU."
expect_file almanac.dat $'PORT=COM3:\r\nPORT=COM2:\r\n'
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "an invalid port line: the notice at start, then the port asked for"

# Ctrl-C while the modem is dialled: ATH first, then the port closed with the hang-up on close.
start_modem com3
workdir interrupted
put_file almanac.dat "PORT=COM1:"
start_almanac interrupted "FAKETIME=@2024-03-01 08:15:05" "ALMANAC_COM1=$MODEM_TTY"
open_dialer
wait_for "Enter number:"
type_line 555-0143
wait_modem com3 'ATDT555-0143\r'
wait_for "Lift Receiver and Press ENTER...?" 6
keys C-c
[ "$(wait_exit 3)" = 130 ] || fail "exit status after Ctrl-C"
expect_cooked_modes
wait_modem com3 'ATDT555-0143\rATH\r' 2
touch "$E2E_ROOT/com3.stop"
eventually 5 "the modem did not stop" test -s "$E2E_ROOT/com3.hupcl"
[ "$(cat "$E2E_ROOT/com3.hupcl")" = on ] || fail "the port was not closed with the hang-up on close"
pass "Ctrl-C while dialled: ATH, then the port closed with the hang-up on close"

# The program's own terminal named as the modem: refused, and the screen stays as it was.
workdir own
put_file almanac.dat "PORT=COM1:"
start_almanac own "FAKETIME=@2024-03-01 08:15:05" "ALMANAC_COM1=/dev/tty"
open_dialer
wait_for "Enter number:"
type_line 555-0143
wait_for "COM1: could not be opened (/dev/tty: the terminal the program runs in)."
reject_screen "ATDT"
wait_for "Any key for MENU." 8
keys Escape
[ "$(wait_exit)" = 0 ] || fail "the clock did not end cleanly"
expect_cooked_modes
pass "the program's own terminal as COM1: is refused, nothing written on it"
