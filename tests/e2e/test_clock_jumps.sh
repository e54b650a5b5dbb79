#!/usr/bin/env bash
# The system clock moved while the program runs (a machine resumed, the time stepped): an alarm jumped over
# rings at once, late, and is stored disabled; the clock set back over it rings nothing again; a midnight
# jumped over adds its notice once. Both programs run at once.
source "$(dirname "$0")/lib.sh"

alarm_clock="$E2E_ROOT/alarm.clock"
set_clock "$alarm_clock" "2024-03-01 06:59:50"
workdir alarm
put_file alrm.dat "03-01-2024" "E07:00:35Wake up"
start_almanac alarm "FAKETIME_TIMESTAMP_FILE=$alarm_clock" "ALMANAC_SOUND=wav:$E2E_ROOT/alarm.wav"
midnight_clock="$E2E_ROOT/midnight.clock"
set_clock "$midnight_clock" "2024-03-01 23:50:00"
start_almanac midnight "FAKETIME_TIMESTAMP_FILE=$midnight_clock"

on alarm
wait_for_re " 6:59:5[0-9] am" 10
set_clock "$alarm_clock" "2024-03-01 07:20:00"
wait_for "MESSAGE: Wake up" 4
expect_blinking_yellow 20 31
wait_file_contains alrm.dat DDisabled 8
expect_file alrm.dat $'03-01-2024\r\nDDisabled 07:20Wake up\r\n'
pass "an alarm jumped over rings at once, late, and is stored disabled"

wait_for "Any key for MENU." 5
set_clock "$alarm_clock" "2024-03-01 07:00:30"
wait_for_re " 7:00:3[0-3] am" 4
wait_for_re " 7:00:(3[7-9]|4[0-9]) am" 10
set -- $(cell 20 31)
[ "$3" = 0 ] || fail "the alarm rang again after the clock went back"
expect_file alrm.dat $'03-01-2024\r\nDDisabled 07:20Wake up\r\n'
pass "the clock set back over the alarm rings nothing again"

on midnight
wait_for_re "11:5[0-9]:[0-9][0-9] pm" 10
reject_screen "New Date"
set_clock "$midnight_clock" "2024-03-02 00:30:00"
wait_for "MESSAGE: -New Date; re-boot-" 4
wait_for_re "12:30:0[3-9] am" 8
at 20 25 "MESSAGE: -New Date; re-boot-"
expect_screen "Mar 1 2024"
pass "a midnight jumped over adds the notice once; the almanac keeps its date"

for name in alarm midnight; do
  on $name
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "exit status"
done
