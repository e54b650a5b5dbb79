#!/usr/bin/env bash
# The quarter-past chime, an hour with its tune, strikes and reload, the chimes silenced by NC, and
# midnight with its twelve strikes and notice, heard in WAV files. The clocks run at once, each started a
# few seconds before its moment.
source "$(dirname "$0")/lib.sh"

quarter_wav="$E2E_ROOT/quarter.wav"
hour_wav="$E2E_ROOT/hour.wav"
quiet_wav="$E2E_ROOT/quiet.wav"
midnight_wav="$E2E_ROOT/midnight.wav"
start_almanac quarter "FAKETIME=@2024-03-01 10:14:53" "ALMANAC_SOUND=wav:$quarter_wav"
# Every second the quarter clock shows, one a line, taken from its start: the seconds the chime plays over
# are seen however long the other clocks take to start.
quarter_seconds="$E2E_ROOT/quarter.seconds"
(
  last=""
  for _ in $(seq 300); do
    now=$(window | grep -oE '10:1[45]:[0-9]{2} am' | head -1)
    [ -n "$now" ] && [ "$now" != "$last" ] && echo "$now" && last=$now
    case $now in 10:15:0[4-9]* | 10:15:[1-5]*) break ;; esac
    sleep 0.1
  done
) >"$quarter_seconds" &
quarter_watch=$!
start_almanac hour "FAKETIME=@2024-03-01 13:59:53" "ALMANAC_SOUND=wav:$hour_wav"
start_almanac quiet "FAKETIME=@2024-03-01 10:14:53" "ALMANAC_SOUND=wav:$quiet_wav" -- anchor
start_almanac midnight "FAKETIME=@2024-03-01 23:59:53" "ALMANAC_SOUND=wav:$midnight_wav"
# The hourly reload reads almanac.dat again.
on hour
wait_for "Any key for MENU."
put_file almanac.dat "LReloaded"

# The quarter-past tune plays in the background: the clock goes on showing every second meanwhile.
on quarter
wait_for_re "10:15:0[4-9] am" 16
wait "$quarter_watch"
# A tune that held the clock would keep 10:15:00 on the screen until 10:15:03.
grep -qE '^10:15:0[12] am$' "$quarter_seconds" ||
  fail "the clock showed no second while the quarter-past tune played: $(tr '\n' ' ' <"$quarter_seconds")"
wav sequence "$quarter_wav" 0.3 988 880 784 587 >/dev/null || fail "the quarter-past tune B A G D is not in the sound"
[ "$(wav count "$quarter_wav" 0.3 784)" = 1 ] || fail "the quarter-past tune played more than once:
$(wav notes "$quarter_wav")"
[ "$(wav count "$quarter_wav" 0.02 1010)" = 0 ] || fail "a minute beep sounded at the quarter hour"
pass "quarter past: B A G D in the background"

# "NC" anywhere in the command tail, here inside a word, silences the chimes.
on quiet
wait_for_re "10:15:0[3-9] am" 12
[ "$(wav count "$quiet_wav" 0.3 988)" = 0 ] || fail "a chime sounded with NC:
$(wav notes "$quiet_wav")"
[ "$(wav count "$quiet_wav" 0.02 1010)" = 0 ] || fail "a minute beep sounded at the quarter hour with NC"
pass "NC: no quarter chime"

# The hour tune plays along with the seconds, then two strikes (2 pm), a high C of 1/32 and a low C of 1/3 each;
# the data are reloaded at the turn.
on hour
wait_for "2:00:0" 12
# The tune and the strikes end at about 2:00:16; the WAV file has them whole a moment later.
wait_for_re " 2:00:(1[89]|2[0-9]) pm" 25
wav sequence "$hour_wav" 0.3 784 988 880 587 587 880 988 784 988 784 880 587 587 880 988 784 >/dev/null ||
  fail "the hour tune is not in the sound:
$(wav notes "$hour_wav")"
wav sequence "$hour_wav" 0.04 784 523 262 523 262 >/dev/null || fail "the hour tune is not followed by two strikes:
$(wav notes "$hour_wav")"
high=$(wav count "$hour_wav" 0.04 523); low=$(wav count "$hour_wav" 0.3 262)
[ "$high" = 2 ] && [ "$low" = 2 ] || fail "2 pm struck $high high and $low low notes:
$(wav notes "$hour_wav")"
expect_screen "Any key for MENU."
at 7 54 "Reloaded"
pass "the hour: tune and two strikes, then the data reloaded and the clock again"

# Midnight: twelve strikes and the notice in the screen message; the date stays.
on midnight
wait_for "MESSAGE: -New Date; re-boot-" 40
at 20 25 "MESSAGE: -New Date; re-boot-"
wait_for "Any key for MENU."
at 3 64 "Mar 1 2024"
at 3 5 "12:00:"
# The notice comes at the turn; the twelve strikes go on until about 12:00:30.
wait_for_re "12:00:(3[2-9]|[45][0-9]) am" 40
low=$(wav count "$midnight_wav" 0.3 262)
[ "$low" = 12 ] || fail "midnight struck $low times:
$(wav notes "$midnight_wav")"
pass "midnight: twelve strikes, the notice, the old date"

for name in quarter hour quiet midnight; do
  on $name
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "exit status"
done
