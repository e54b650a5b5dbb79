# Helpers of the journeys through a sound server, sourced after lib.sh.

E2E_RECORDER="$(dirname "$ALMANAC")/monitor_recorder"
[ -x "$E2E_RECORDER" ] || fail "no recorder at $E2E_RECORDER (it is built beside the program)"
E2E_SAMPLERS=()

# record_monitor SERVER SINK: records the sink's monitor into $E2E_ROOT/SINK.raw, with the moment every
# read was heard in $E2E_ROOT/SINK.times; $! is the recorder. SERVER names the server's runtime directory.
record_monitor() {
  PULSE_SERVER="unix:$E2E_ROOT/$1/pulse/native" "$E2E_RECORDER" "$2.monitor" "$E2E_ROOT/$2.raw" \
    "$E2E_ROOT/$2.times" </dev/null 2>"$E2E_ROOT/$2.recorder.log" &
  E2E_HELPERS+=($!)
}

# sample_seconds NAME SECONDS: reads the screen of NAME four times a second for that long, in the
# background, into $E2E_ROOT/NAME.seconds, one shown time (H:MM:SS) a line.
sample_seconds() {
  local name=$1 count=$(($2 * 4))
  (
    for _ in $(seq "$count"); do
      tmx capture-pane -p -t "$name" | grep -oE '[0-9]{1,2}:[0-9]{2}:[0-9]{2} [ap]m' | head -1
      sleep 0.25
    done
  ) >"$E2E_ROOT/$name.seconds" 2>/dev/null &
  E2E_SAMPLERS+=($!)
  E2E_HELPERS+=($!)
}
wait_samplers() { wait "${E2E_SAMPLERS[@]}" 2>/dev/null; }

# every_second_shown NAME SPAN [REGEX]: the times sampled (those matching REGEX, if given) cover at least
# SPAN seconds, and no second between the first and the last is missing, but for second 00 of a minute
# after second 59: a clock cycle that reads 59 (the first after the start, say) runs the minute path,
# which shows 59 and then the new minute a second after it.
every_second_shown() {
  local name=$1 span=$2 only=${3:-.}
  python3 - "$E2E_ROOT/$name.seconds" "$span" "$only" <<'EOF' || fail "$name: the screen skipped seconds"
import re, sys
path, span, only = sys.argv[1], int(sys.argv[2]), sys.argv[3]
shown = sorted({(int(h) % 12) * 3600 + int(m) * 60 + int(s)
                for line in open(path) if re.search(only, line)
                for h, m, s in [re.match(r"(\d+):(\d+):(\d+)", line).groups()]})
if not shown:
    sys.exit(f"no time matching /{only}/ was shown")
missing = sorted(t for t in set(range(shown[0], shown[-1] + 1)) - set(shown) if t % 60 or t - 1 not in shown)
text = lambda t: "%d:%02d:%02d" % (t // 3600 or 12, t // 60 % 60, t % 60)
if missing or shown[-1] - shown[0] < span:
    sys.exit(f"shown {text(shown[0])} to {text(shown[-1])}, missing: {' '.join(map(text, missing)) or 'none'}"
             f" (at least {span} s wanted)")
EOF
}

# ticks_on_the_turn NAME COUNT LIMIT_MS: the recording of NAME holds at least COUNT ticks a second apart
# (the minute beep stands for the tick of second 00), none missing between the first and the last, each
# begun within LIMIT_MS of the turn of a shown second; all but the first, which may come while the
# stream is still opening.
ticks_on_the_turn() {
  local name=$1 count=$2 limit=$3 turns="$E2E_ROOT/$1.turns"
  wav turns "$E2E_ROOT/$name.wav" "$E2E_ROOT/$name.times" 0.04 >"$turns" || fail "$name: the ticks cannot be timed"
  python3 - "$turns" "$count" "$limit" <<'EOF' || fail "$name: ticks off the turn or missing:
$(cat "$turns")"
import math, sys
count, limit = int(sys.argv[2]), float(sys.argv[3])
ticks = [(float(m), float(o)) for m, o in (line.split() for line in open(sys.argv[1]) if line.strip())]
seconds = [math.floor(m - o / 1000) for m, o in ticks]
if len(ticks) < count:
    sys.exit(f"{len(ticks)} ticks, {count} wanted")
if seconds != list(range(seconds[0], seconds[0] + len(seconds))):
    sys.exit("not one sound a second")
late = [o for _, o in ticks[1:] if abs(o) > limit]
if late:
    sys.exit(f"off the turn by {late} ms")
EOF
}

# count_bells NAME: from now on, what the program writes to its terminal is kept, to count its bells.
count_bells() { tmx pipe-pane -o -t "$1" "cat >>$(printf %q "$E2E_ROOT/$1.output")"; }
bells_rung() { tr -cd '\007' <"$E2E_ROOT/$1.output" | wc -c; }
