#!/usr/bin/env bash
# On the real clock, with no faketime: two-minute countdowns, one ticking into a WAV file and one with the
# tick off (NT), run side by side. Each reaches 0:00:00 119 s after its first value showed, and the silent
# one, whose tune takes no time, gives way to the clock screen at 120 s, each within half a second.
source "$(dirname "$0")/lib.sh"

ticking_wav="$E2E_ROOT/ticking.wav"
start_almanac ticking "ALMANAC_SOUND=wav:$ticking_wav" -- NC
start_almanac silent ALMANAC_SOUND=none -- NT NC
for name in ticking silent; do
  on $name
  open_menu
  keys 9
  wait_for "Select one..."
  type_line 1
  wait_for "Enter number of minutes (1-120):"
done

# first_seen NAME TEXT LIMIT: the moment (seconds since the epoch) NAME's screen first showed TEXT, polled
# often, within LIMIT seconds.
first_seen() {
  local name=$1 text=$2 limit=$3 end=$((SECONDS + $3))
  until tmx capture-pane -p -t "$name" | grep -qF -- "$text"; do
    [ $SECONDS -ge $end ] && fail "\"$text\" did not show on $name within $limit s"
    sleep 0.02
  done
  date +%s.%N
}

# on_time BEGAN SEEN WANT WHAT: SEEN came WANT seconds after BEGAN, within half a second.
on_time() {
  python3 -c "import sys; d = $2 - $1; sys.exit(0 if abs(d - $3) <= 0.5 else f'{d:.3f} s instead of $3')" ||
    fail "$4"
}

on ticking
type_line 2
on silent
type_line 2
ticking_began=$(first_seen ticking " 0:01:59" 5)
silent_began=$(first_seen silent " 0:01:59" 5)
on_time "$ticking_began" "$(first_seen ticking " 0:00:00" 130)" 119 "the ticking count did not reach 0:00:00 on time"
on_time "$silent_began" "$(first_seen silent " 0:00:00" 10)" 119 "the silent count did not reach 0:00:00 on time"
on_time "$silent_began" "$(first_seen silent "Any key for MENU." 10)" 120 "the silent count did not end on time"
pass "two minutes counted to within half a second, with the tick and without"

on ticking
wait_for "Any key for MENU." 10
wav sequence "$ticking_wav" 0.1 1047 1319 3136 1047 1319 3136 1047 1319 3136 1047 1319 3136 >/dev/null ||
  fail "the timer's tune is not in the sound:
$(wav notes "$ticking_wav")"
pass "the ticking count's tune was played"
for name in ticking silent; do
  on $name
  keys Escape
  wait_exit 5 >/dev/null
done
