#!/usr/bin/env bash
# An alarm set for the next day rings when the clock reaches it, though the almanac's date stays the day
# the program started: started at 23:59:50 with an alarm for 00:00:35 of the next day, the clock strikes
# midnight, then rings at 00:00:35 and stores the alarm disabled.
source "$(dirname "$0")/lib.sh"

workdir overnight
put_file alrm.dat "03-02-2024" "E00:00:35Good morning"
start_almanac overnight "FAKETIME=@2024-03-01 23:59:50" "ALMANAC_SOUND=wav:$E2E_ROOT/overnight.wav"
started=$SECONDS
wait_for "Any key for MENU." 10

wait_for "MESSAGE: -New Date; re-boot-" 50
# 00:00:33 on the program's clock: nothing yet.
while [ $((SECONDS - started)) -lt 43 ]; do sleep 0.5; done
reject_screen "MESSAGE: Good morning"
expect_file alrm.dat $'03-02-2024\r\nE00:00:35Good morning\r\n'
wait_for "MESSAGE: Good morning" 6
expect_blinking_yellow 20 29
wait_file_contains alrm.dat DDisabled 8
expect_file alrm.dat $'03-01-2024\r\nDDisabled 00:00Good morning\r\n'
expect_screen "Mar 1 2024"
pass "the alarm for the next morning rang at 00:00:35 and was stored disabled"

keys Escape
[ "$(wait_exit 5)" = 0 ] || fail "exit status"
