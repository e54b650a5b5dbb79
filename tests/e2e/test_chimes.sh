#!/usr/bin/env bash
# The quarter-past chime and an hour with its tune and strikes, heard in WAV files. The two clocks run at
# once, each started a few seconds before its moment.
source "$(dirname "$0")/lib.sh"

quarter_wav="$E2E_ROOT/quarter.wav"
hour_wav="$E2E_ROOT/hour.wav"
start_almanac quarter "FAKETIME=@2024-03-01 10:14:53" "ALMANAC_SOUND=wav:$quarter_wav"
start_almanac hour "FAKETIME=@2024-03-01 13:59:53" "ALMANAC_SOUND=wav:$hour_wav"

# The quarter-past tune plays in the background: the clock goes on showing every second meanwhile.
on quarter
wait_for "10:15:0" 12
wait_for "10:15:02 am" 4
wait_for "10:15:04 am" 4
wav sequence "$quarter_wav" 0.3 988 880 784 587 >/dev/null || fail "the quarter-past tune B A G D is not in the sound"
[ "$(wav count "$quarter_wav" 0.3 784)" = 1 ] || fail "the quarter-past tune played more than once:
$(wav notes "$quarter_wav")"
[ "$(wav count "$quarter_wav" 0.02 1010)" = 0 ] || fail "a minute beep sounded at the quarter hour"
pass "quarter past: B A G D in the background"

# The hour tune holds the clock, then two strikes (2 pm), a high C of 1/32 and a low C of 1/3 each, then the
# data are reloaded and the clock goes on.
on hour
wait_for "2:00:0" 12
wait_for_re " 2:00:(1[5-9]|2[0-9]) pm" 25
wav sequence "$hour_wav" 0.3 784 988 880 587 587 880 988 784 988 784 880 587 587 880 988 784 >/dev/null ||
  fail "the hour tune is not in the sound:
$(wav notes "$hour_wav")"
wav sequence "$hour_wav" 0.04 784 523 262 523 262 >/dev/null || fail "the hour tune is not followed by two strikes:
$(wav notes "$hour_wav")"
high=$(wav count "$hour_wav" 0.04 523); low=$(wav count "$hour_wav" 0.3 262)
[ "$high" = 2 ] && [ "$low" = 2 ] || fail "2 pm struck $high high and $low low notes:
$(wav notes "$hour_wav")"
expect_screen "Any key for MENU."
pass "the hour: tune and two strikes, then the clock again"

for name in quarter hour; do
  on $name
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "exit status"
done
