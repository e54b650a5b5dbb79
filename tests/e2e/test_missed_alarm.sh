#!/usr/bin/env bash
# The clock loop stops while the menu or a dialogue is on the screen. An alarm that falls due meanwhile rings
# as soon as the clock comes back, once, and is stored disabled; an alarm whose time passed before the
# program started does not ring. Both programs run at once.
source "$(dirname "$0")/lib.sh"

workdir dialogue
put_file alrm.dat "03-01-2024" "E14:23:35Wake up"
start_almanac dialogue "FAKETIME=@2024-03-01 14:23:22" "ALMANAC_SOUND=wav:$E2E_ROOT/dialogue.wav"
started=$SECONDS
workdir late
put_file alrm.dat "03-01-2024" "E14:23:35Wake up"
start_almanac late "FAKETIME=@2024-03-01 14:23:40"

on dialogue
open_menu
keys 6
wait_for "Type Message in box:"
# The message dialogue stays open across 14:23:35.
while [ $((SECONDS - started)) -lt 16 ]; do sleep 0.2; done
expect_file alrm.dat $'03-01-2024\r\nE14:23:35Wake up\r\n'
type_line "Back soon"
wait_for "MESSAGE: Wake up" 3
expect_blinking_yellow 20 31
wait_file_contains alrm.dat DDisabled 8
expect_file alrm.dat $'03-01-2024\r\nDDisabled 14:23Wake up\r\n'
wav sequence "$E2E_ROOT/dialogue.wav" 0.1 1047 1319 3136 1047 1319 3136 >/dev/null || fail "the alarm tune is not in the sound"
pass "an alarm due while the message dialogue was open rings when the clock resumes"

open_menu
keys 1
wait_for "Any key for MENU."
sleep 1.5
set -- $(cell 20 31)
[ "$3" = 0 ] || fail "the alarm rang a second time"
expect_file alrm.dat $'03-01-2024\r\nDDisabled 14:23Wake up\r\n'
pass "it rings once"

on late
wait_for "Any key for MENU."
open_menu
keys 1
wait_for "Any key for MENU."
sleep 1.5
reject_screen "MESSAGE: Wake up"
expect_file alrm.dat $'03-01-2024\r\nE14:23:35Wake up\r\n'
pass "an alarm whose time passed before the program started does not ring"

for name in dialogue late; do
  on $name
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "exit status"
done
