#!/usr/bin/env bash
# On the real clock, with no faketime: the program's own clock set through the menu to just before 1 pm, the
# hour's tune and its strike, then an alarm at 1:00:35 with its tune. The screen, read several times a
# second, shows every second from before the turn to after the alarm, and the WAV file holds the tunes.
source "$(dirname "$0")/lib.sh"

along_wav="$E2E_ROOT/along.wav"
workdir along
put_file alrm.dat "$(date +%m-%d-%Y)" "E13:00:35Wake up"
start_almanac along "ALMANAC_SOUND=wav:$along_wav"
open_menu
keys 3
wait_for "Enter new date (mm-dd-yyyy): ?"
type_line ""
wait_for "Enter new time (hh:mm:ss): ?"
type_line 12:59:46
wait_for "Any key for MENU." 10
wait_for "12:59:5" 10

# Every time line seen, once for each change, until the alarm's tune is over.
seen="$E2E_ROOT/seen"
: >"$seen"
end=$((SECONDS + 75))
until grep -qx "1:00:42 pm" "$seen"; do
  [ $SECONDS -ge $end ] && fail "the clock did not reach 1:00:42 pm: $(tail -3 "$seen")"
  line=$(tmx capture-pane -p -t "$E2E_NAME" | grep -oE "[0-9]{1,2}:[0-9]{2}:[0-9]{2} [ap]m" | head -1)
  [ -n "$line" ] && [ "$line" != "$(tail -1 "$seen")" ] && echo "$line" >>"$seen"
  sleep 0.15
done
python3 - "$seen" <<'PY' || fail "a second was missing from the screen"
import sys
shown = [l.strip() for l in open(sys.argv[1]) if l.strip()]
def seconds(text):
    clock, half = text.split()
    h, m, s = map(int, clock.split(":"))
    return (h % 12 + (12 if half == "pm" else 0)) * 3600 + m * 60 + s
start = shown.index("12:59:55 pm")
times = [seconds(t) for t in shown[start:]]
gaps = [(shown[start + i], shown[start + i + 1]) for i in range(len(times) - 1) if times[i + 1] - times[i] != 1]
if gaps:
    sys.exit(f"seconds skipped or repeated: {gaps}")
PY
pass "every second from 12:59:55 pm to 1:00:42 pm shown, through the hour's tune, its strike and the alarm"

at 20 31 "MESSAGE: Wake up"
wait_file_contains alrm.dat DDisabled 5
wav sequence "$along_wav" 0.3 784 988 880 587 587 880 988 784 988 784 880 587 587 880 988 784 >/dev/null ||
  fail "the hour tune is not in the sound:
$(wav notes "$along_wav")"
[ "$(wav count "$along_wav" 0.04 523)" = 1 ] || fail "1 pm did not strike once:
$(wav notes "$along_wav")"
wav sequence "$along_wav" 0.1 1047 1319 3136 1047 1319 3136 1047 1319 3136 1047 1319 3136 >/dev/null ||
  fail "the alarm tune is not in the sound:
$(wav notes "$along_wav")"
pass "the hour's tune, one strike and the alarm tune were played, the alarm stored disabled"

keys Escape
[ "$(wait_exit 5)" = 0 ] || fail "exit status"
