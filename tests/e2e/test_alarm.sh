#!/usr/bin/env bash
# An alarm set through the menu for the current minute: alrm.dat holds it enabled, the menu marks it, it
# rings at second 35 with the message blinking and the alarm tune, and is then stored disabled.
source "$(dirname "$0")/lib.sh"

alarm_wav="$E2E_ROOT/alarm.wav"
# The alarm command: a script that records its arguments, one a line.
notify="$E2E_ROOT/notify me"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s.args"\necho "to the screen?"\n' "$notify" >"$notify"
chmod +x "$notify"
start_almanac alarm "FAKETIME=@2024-03-01 07:30:15" "ALMANAC_SOUND=wav:$alarm_wav" "ALMANAC_ALARM_COMMAND=$notify"
open_menu
at 9 26 " 4  Set Alarm  "
keys 4
wait_for "Enter new alarm information?"
at 8 5 "Current alarm date: "
at 9 5 "Current alarm time: none"
expect_colour 8 5 14 1
type_line y
wait_for "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ? "
type_line 7:30
wait_for "Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ? "
type_line ""
wait_for "Type Message in box:"
type_line Dentist
wait_for "Any key for MENU."
expect_file alrm.dat $'03-01-2024\r\nE07:30:35Dentist\r\n'
pass "alarm set through the menu: alrm.dat"

open_menu
at 9 26 " 4  Set Alarm  α"
keys 1
wait_for "Any key for MENU."
pass "the menu marks the alarm"

# Each capture is read whole, so that no moment falls between the time and the message: the last second
# shown before the message must be 33 or 34, so the alarm rang neither early nor late.
not_rung_yet() {
  local now time
  now=$(screen)
  grep -qF "MESSAGE: Dentist" <<<"$now" && return 1
  time=$(grep -oE ' 7:[0-9]{2}:[0-9]{2} am' <<<"$now" | head -1)
  [ -z "$time" ] || shown_before_ring=$time
}
shown_before_ring=""
eventually 25 "the alarm did not ring" eval '! not_rung_yet'
[[ "$shown_before_ring" =~ ^\ 7:30:3[34]\ am$ ]] ||
  fail "the clock showed${shown_before_ring:- nothing} last before the alarm rang, not 7:30:33 or 34"
# "MESSAGE: " and the message, centred on row 20, yellow and blinking while the tune plays.
at 20 31 "MESSAGE: Dentist"
expect_blinking_yellow 20 31
pass "the alarm rings at second 35 with the message blinking"
eventually 5 "the alarm command did not run" test -s "$notify.args"
[ "$(cat "$notify.args")" = "Dentist" ] || fail "the alarm command was given: $(cat "$notify.args")"
reject_screen "to the screen?"
pass "ALMANAC_ALARM_COMMAND runs with the message as its one argument, its output discarded"

wait_file_contains alrm.dat DDisabled 8
expect_file alrm.dat $'03-01-2024\r\nDDisabled 07:30Dentist\r\n'
wait_for "Any key for MENU." 5
at 20 31 "MESSAGE: Dentist"
set -- $(cell 20 31)
[ "$3" = 0 ] || fail "the message still blinks after the alarm"
wav sequence "$alarm_wav" 0.1 1047 1319 3136 1047 1319 3136 1047 1319 3136 1047 1319 3136 >/dev/null ||
  fail "the alarm tune is not in the sound:
$(wav notes "$alarm_wav")"
pass "after ringing: stored disabled, the message stays, the tune was played"

open_menu
at 9 26 " 4  Set Alarm  "
[ "$(row_text 9 | cut -c39-41 | tr -d ' ')" = "" ] || fail "the menu still marks the alarm"
keys 1
wait_for "Any key for MENU."
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "the menu no longer marks the alarm"

# A stored alarm shown and disabled with "d"; the message is kept.
workdir disable
put_file alrm.dat "02-29-2024" "E06:45:35Train"
start_almanac disable "FAKETIME=@2024-03-01 08:15:05"
open_menu
at 9 26 " 4  Set Alarm  α"
keys 4
wait_for "Enter new alarm information?"
at 8 5 "Current alarm date: 02-29-2024"
at 9 5 "Current alarm time: 06:45:35"
at 10 5 "Train"
type_line Yes
wait_for "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ?"
type_line d
wait_for "Any key for MENU."
expect_file alrm.dat $'03-01-2024\r\nDDisabled 08:15Train\r\n'
open_menu
at 9 26 " 4  Set Alarm  "
[ "$(row_text 9 | cut -c39-41 | tr -d ' ')" = "" ] || fail "the menu still marks the disabled alarm"
pass "the stored alarm shown, then disabled with d"
keys 4
wait_for "Enter new alarm information?"
type_line ""
wait_for "Any key for MENU."
expect_file alrm.dat $'03-01-2024\r\nDDisabled 08:15Train\r\n'
pass "any answer but y leaves alrm.dat as it was"

# A time that could never ring brings the question back with the reason under it; an empty time leaves.
open_menu
keys 4
wait_for "Enter new alarm information?"
type_line y
wait_for "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ?"
type_line 25:00
wait_at 12 5 "25:00 is not a time of day."
type_line 7:00
wait_for "Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ?"
type_line ""
wait_at 12 5 "07:00 has already passed today."
at 10 5 "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ?"
type_line ""
wait_for "Any key for MENU."
expect_file alrm.dat $'03-01-2024\r\nDDisabled 08:15Train\r\n'
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "a time that could never ring is asked again with its reason; an empty time leaves, nothing written"

# The alarm command hears the message as the alarm's field holds it: at most 60 characters.
long_message="Board the 7:45 train to the city, then the bus to the office at the far end"
workdir clipped
put_file alrm.dat "03-01-2024" "E07:30:35$long_message"
start_almanac clipped "FAKETIME=@2024-03-01 07:30:31" "ALMANAC_ALARM_COMMAND=$notify"
rm -f "$notify.args"
eventually 15 "the alarm command did not run" test -s "$notify.args"
[ "$(cat "$notify.args")" = "${long_message:0:60}" ] || fail "the alarm command was given: $(cat "$notify.args")"
pass "the alarm command gets the message cut to the alarm's 60 characters"
keys Escape

# A command that was there at start but cannot be run at the ring: the alarm rings, is stored disabled,
# and one line says why.
gone="$E2E_ROOT/gone soon"
cp "$notify" "$gone"
workdir gone
put_file alrm.dat "03-01-2024" "E07:30:35Dentist"
start_almanac gone "FAKETIME=@2024-03-01 07:30:31" "ALMANAC_ALARM_COMMAND=$gone"
wait_for "Any key for MENU."
rm "$gone"
wait_for "The alarm command could not be started (No such file or directory)." 15
wait_file_contains alrm.dat DDisabled 3
wait_for "Any key for MENU." 8
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "an alarm command gone by the ring: one line says so, and the alarm is stored disabled"
