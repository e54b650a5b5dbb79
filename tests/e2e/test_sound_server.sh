#!/usr/bin/env bash
# The clock heard through a real sound server: two private PulseAudio servers with a null sink per clock.
# On the real clock: twenty seconds of the screen showing every second on a sink nobody records; every
# tick of a recorded sink a second apart and on the turn of the shown second, by the recorder's own
# latency report; with NT NC no stream at all; and a server killed and started again, through which the
# seconds keep their pace, the alarm meanwhile rings the terminal bell and the ticks come back. Under
# faketime: the minute beep, the quarter chime, the hour's strike and the alarm, each at its pitch and
# length. A server that cannot start is a failure, never a skip.
# The servers, their recorders and their files live in memory where it can, so that a disk busy with
# other journeys' files never holds a recorder up long enough to drop samples.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/sound_lib.sh"

for tool in pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs pulseaudio, pulseaudio-utils and sox)"
done

export HOME="$E2E_ROOT/home"
mkdir -p "$HOME"
unset PULSE_SERVER PULSE_SINK

# start_pulse NAME SINK...: a server of its own runtime directory, reached at $E2E_ROOT/NAME/pulse/native.
start_pulse() {
  local name=$1 sink
  shift
  local loads=(--load=module-native-protocol-unix)
  for sink in "$@"; do loads+=("--load=module-null-sink sink_name=$sink rate=48000 channels=1"); done
  mkdir -p "$E2E_ROOT/$name"
  chmod 700 "$E2E_ROOT/$name"
  # As root PulseAudio warns that it is meant for a user session; it runs all the same with these flags.
  XDG_RUNTIME_DIR="$E2E_ROOT/$name" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --log-target=stderr "${loads[@]}" </dev/null >>"$E2E_ROOT/$name.log" 2>&1 &
  E2E_HELPERS+=($!)
  eval "${name}_pid=$!"
  eventually 15 "the private PulseAudio server $name did not start: $(tail -5 "$E2E_ROOT/$name.log" | tr '\n' ' ')" \
    on_server "$name" pactl info
}
on_server() { local name=$1; shift; PULSE_SERVER="unix:$E2E_ROOT/$name/pulse/native" "$@" >/dev/null 2>&1; }

faked=(minute quarter hour alarm)
start_pulse main "${faked[@]}" ticks quiet silent
start_pulse spare spare

recorders=()
for name in "${faked[@]}"; do
  PULSE_SERVER="unix:$E2E_ROOT/main/pulse/native" parec -d "$name.monitor" --rate=48000 --channels=1 \
    --format=s16le --latency-msec=20 >"$E2E_ROOT/$name.raw" 2>"$E2E_ROOT/$name.parec.log" </dev/null &
  recorders+=($!)
  E2E_HELPERS+=($!)
done
record_monitor main ticks
ticks_recorder=$!

server="PULSE_SERVER=unix:$E2E_ROOT/main/pulse/native"
workdir alarm
put_file alrm.dat "03-01-2024" "E10:30:35Tea"
start_almanac minute "FAKETIME=@2024-03-01 10:20:45" ALMANAC_SOUND=auto "$server" PULSE_SINK=minute
start_almanac quarter "FAKETIME=@2024-03-01 10:14:53" ALMANAC_SOUND=auto "$server" PULSE_SINK=quarter
# The tick sounds over the tunes; NT keeps the hour's notes whole for their lengths to be measured.
start_almanac hour "FAKETIME=@2024-03-01 12:59:53" ALMANAC_SOUND=auto "$server" PULSE_SINK=hour -- NT
start_almanac alarm "FAKETIME=@2024-03-01 10:30:31" ALMANAC_SOUND=auto "$server" PULSE_SINK=alarm
# On the real clock a quarter hour may come: its chime would sound over the ticks (NC leaves the chimes out).
start_almanac ticks ALMANAC_SOUND=auto "$server" PULSE_SINK=ticks -- NC
stamp_arrivals ticks
start_almanac quiet ALMANAC_SOUND=auto "$server" PULSE_SINK=quiet -- NC
start_almanac silent ALMANAC_SOUND=auto "$server" PULSE_SINK=silent -- NT NC
sample_seconds quiet 20

# The spare server goes away four seconds in and comes back at twelve; the alarm rings at eight.
workdir restart
put_file alrm.dat "03-01-2024" "E10:30:35Tea"
start_almanac restart "FAKETIME=@2024-03-01 10:30:27" ALMANAC_SOUND=auto \
  "PULSE_SERVER=unix:$E2E_ROOT/spare/pulse/native" PULSE_SINK=spare
count_bells restart
sample_seconds restart 21
sleep 4
kill -KILL "$spare_pid"
wait "$spare_pid" 2>/dev/null
sleep 8
start_pulse spare spare
record_monitor spare spare
spare_recorder=$!

sleep 3
on silent
inputs=$(PULSE_SERVER="unix:$E2E_ROOT/main/pulse/native" pactl list short sink-inputs)
silent_sink=$(PULSE_SERVER="unix:$E2E_ROOT/main/pulse/native" pactl list short sinks | awk '$2 == "silent" { print $1 }')
[ -n "$silent_sink" ] || fail "the sink of the NT NC clock is not there"
if awk -v sink="$silent_sink" '$2 == sink { found = 1 } END { exit !found }' <<<"$inputs"; then
  fail "with NT NC a stream is open on its sink:
$inputs"
fi
pass "NT NC: no stream is open while nothing can sound"

on hour
wait_for_re " 1:00:(1[5-9]|2[0-9]) pm" 30
sleep 1
wait_samplers
# The ticks' recording ends before the keys: a key that comes within the stream's write margin (25 ms)
# of a turn is too late to take that turn's tick back, and the tick would be heard against the exit
# screen's draw.
kill -INT "$ticks_recorder"
wait "$ticks_recorder" 2>/dev/null
for name in "${faked[@]}" ticks quiet silent restart; do
  on $name
  keys Escape
  wait_exit 5 >/dev/null
done
kill -INT "${recorders[@]}" "$spare_recorder"
wait "${recorders[@]}" "$spare_recorder" 2>/dev/null
for name in "${faked[@]}" ticks spare; do
  sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_ROOT/$name.raw" "$E2E_ROOT/$name.wav" ||
    fail "the recording of $name cannot be read: $(cat "$E2E_ROOT/$name".*.log)"
done

every_second_shown quiet 19
pass "twenty seconds on a sink nobody records: every second shown"

ticks_with_the_digit ticks 10 5 15
pass "ten ticks or more a second apart, heard with their digits: $(cat "$E2E_ROOT/ticks.gaps" | tr '\n' ' ')"

# The restarted clock: its seconds before the alarm and after it, the bell at the alarm's notes while no
# server answered, and the ticks back once one does.
every_second_shown restart 6 "10:30:2[7-9]|10:30:3[0-4]"
every_second_shown restart 6 "10:30:(39|4[0-9])"
bells=$(bells_rung restart)
[ "$bells" -ge 10 ] || fail "the alarm rang the terminal bell $bells times while no server answered (12 notes)"
run=$(wav ticks "$E2E_ROOT/spare.wav" 0.0055)
[ "$run" -ge 3 ] || fail "no ticks after the server came back: $(wav clicks "$E2E_ROOT/spare.wav" 0.02)"
pass "the server killed and restarted: the pace kept, the bell at the alarm ($bells times), the ticks back"

# A tick is 0.1 clock tick (5.5 ms) of 130 Hz, too short for a pitch: counted as clicks, a second apart.
tick=0.0055
run=$(wav ticks "$E2E_ROOT/minute.wav" "$tick")
[ "$run" -ge 11 ] || fail "ticks a second apart, each $tick s long: only $run in a row:
$(wav clicks "$E2E_ROOT/minute.wav" 0.02)"
wav timed "$E2E_ROOT/minute.wav" 0.01 0.003 1010 0.0275 >/dev/null || fail "no minute beep of 1010 Hz for 27.5 ms"
pass "under faketime: ticks a second apart and $tick s each, and the minute beep at 1010 Hz"

third=0.5833  # a note of length 3 sounds for 7/8 of 2/3 s
wav timed "$E2E_ROOT/quarter.wav" 0.3 0.004 988 $third 880 $third 784 $third 587 $third >/dev/null ||
  fail "the quarter-past chime B A G D is not in the sound"
pass "the quarter-past chime: B A G D, each $third s"

wav timed "$E2E_ROOT/hour.wav" 0.04 0.004 587 $third 880 $third 988 $third 784 $third 523 0.0547 262 $third \
  >/dev/null || fail "the hour tune does not end in one strike (a C of 54.7 ms, a low C of $third s)"
pass "1 pm: the hour tune, then one strike, a C of 54.7 ms and a low C"

eighth=0.2188
alarm_notes=()
for i in 1 2 3 4; do alarm_notes+=(1047 $eighth 1319 $eighth 3136 $eighth); done
wav timed "$E2E_ROOT/alarm.wav" 0.1 0.004 "${alarm_notes[@]}" >/dev/null || fail "the alarm tune C E G four times is not in the sound"
pass "the alarm: C E G four times, each $eighth s"
