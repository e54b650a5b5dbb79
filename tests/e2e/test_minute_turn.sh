#!/usr/bin/env bash
# The turn of an ordinary minute: second 59 is shown, the minute beep sounds and the whole screen is drawn
# again in the other colour scheme, with the same quotation.
source "$(dirname "$0")/lib.sh"

beep_wav="$E2E_ROOT/minute.wav"
start_almanac minute "FAKETIME=@2024-03-01 10:20:54" "ALMANAC_SOUND=wav:$beep_wav"
wait_for "10:20:5"
expect_colour 1 1 15 1
expect_colour 2 33 15 12
expect_colour 3 5 15 2
expect_colour 6 41 11 11
expect_colour 7 16 15 1
quote=$(row_text 20)
wait_for "10:20:59 am" 8
pass "second 59 is shown"

wait_for "10:21:0" 4
end=$((SECONDS + 4))
until [ "$(cell 1 1)" = "14 4 0" ]; do
  [ $SECONDS -ge $end ] && fail "the screen was not drawn again in the second scheme: row 1 has $(cell 1 1)"
  sleep 0.1
done
expect_colour 2 33 14 1
expect_colour 3 5 14 13
expect_colour 3 64 14 13
expect_colour 6 41 10 10
expect_colour 8 44 - 1
expect_colour 7 16 14 4
expect_colour 17 46 0 0
at 7 16 "Mar 2024"
[ "$(row_text 20)" = "$quote" ] || fail "an ordinary minute changed the quotation"
pass "the minute's turn redraws in the second scheme"

beeps=$(wav count "$beep_wav" 0.02 1010)
[ "$beeps" = 1 ] || fail "$beeps minute beeps of 1010 Hz:
$(wav notes "$beep_wav")"
pass "one minute beep"
keys Escape
wait_exit >/dev/null
