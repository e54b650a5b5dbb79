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

# stamp_arrivals NAME: from now on, the moment the terminal of NAME receives each write of the program is
# kept in $E2E_ROOT/NAME.arrivals, to set the ticks against what is seen.
stamp_arrivals() {
  tmx pipe-pane -o -t "$1" "python3 $(printf %q "$E2E_HERE/arrivals.py") $(printf %q "$E2E_ROOT/$1.arrivals")"
}

# ticks_with_the_digit NAME COUNT MEDIAN_MS MOST_MS: the recording of NAME holds at least COUNT ticks a
# second apart (the minute beep stands for the tick of second 00), none missing between the first and the
# last, and each is heard with the draw of its new second: against the moment the terminal received the
# draw nearest to it, the median distance is at most MEDIAN_MS and the largest (the 99th percentile of so
# few) at most MOST_MS. The first tick counts too: a stream that cannot place it yet leaves it out.
ticks_with_the_digit() {
  local name=$1 count=$2 median=$3 most=$4 turns="$E2E_ROOT/$1.turns"
  wav turns "$E2E_ROOT/$name.wav" "$E2E_ROOT/$name.times" 0.04 >"$turns" || fail "$name: the ticks cannot be timed"
  python3 - "$turns" "$E2E_ROOT/$name.arrivals" "$count" "$median" "$most" >"$E2E_ROOT/$name.gaps" <<'EOF' ||
import bisect, math, statistics, sys
count, median, most = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
ticks = [(float(m), float(o)) for m, o in (line.split() for line in open(sys.argv[1]) if line.strip())]
# A draw may reach the terminal in several reads; it counts from its first.
draws, last = [], None
for line in open(sys.argv[2]):
    moment = float(line.split()[0])
    if last is None or moment - last > 0.005:
        draws.append(moment)
    last = moment
print("tick - draw (ms):")
if len(ticks) < count:
    sys.exit(f"{len(ticks)} ticks, {count} wanted")
seconds = [math.floor(m - o / 1000) for m, o in ticks]
if seconds != list(range(seconds[0], seconds[0] + len(seconds))):
    sys.exit("not one sound a second")
if not draws:
    sys.exit("the terminal received nothing")
def gap(moment):
    i = bisect.bisect_left(draws, moment)
    near = min(draws[max(i - 1, 0):i + 1], key=lambda d: abs(d - moment))
    return 1000 * (moment - near)
gaps = [gap(m) for m, _ in ticks]
print(" ".join(f"{g:+.1f}" for g in gaps))
middle, largest = statistics.median(abs(g) for g in gaps), max(abs(g) for g in gaps)
if middle > median or largest > most:
    sys.exit(f"median {middle:.1f} ms (at most {median}), largest {largest:.1f} ms (at most {most})")
EOF
    fail "$name: ticks apart from their digits or missing: $(cat "$E2E_ROOT/$name.gaps")
$(cat "$turns")
sounds (start, length): $(wav clicks "$E2E_ROOT/$name.wav" 0.04 | head -5 | tr '\n' ' ')"
}

# count_bells NAME: from now on, what the program writes to its terminal is kept, to count its bells.
count_bells() { tmx pipe-pane -o -t "$1" "cat >>$(printf %q "$E2E_ROOT/$1.output")"; }
bells_rung() { tr -cd '\007' <"$E2E_ROOT/$1.output" | wc -c; }
