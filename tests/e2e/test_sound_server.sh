#!/usr/bin/env bash
# The clock heard through a real sound server: a private PulseAudio with one null sink per clock, reached
# the way most desktops play, through ALSA's pulse plugin as the default device, and each sink's monitor
# recorded. Ten seconds of ticks and the minute beep, the quarter chime, the hour's strike and the alarm,
# each at its pitch and length. A server that cannot start is a failure, never a skip.
# The server, its recorders and their files live in memory where it can, so that a disk busy with other
# journeys' files never holds a recorder up long enough to drop samples.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
source "$(dirname "$0")/lib.sh"

for tool in pulseaudio pactl parec sox; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs pulseaudio, pulseaudio-utils, libasound2-plugins and sox)"
done
compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so" >/dev/null ||
  fail "ALSA's pulse plugin is not installed (libasound2-plugins; scripts/setup.sh installs it)"

# The server's home and runtime directory are the journey's own, so it meets no other server or user.
export HOME="$E2E_ROOT/home" XDG_RUNTIME_DIR="$E2E_ROOT/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"
unset PULSE_SERVER PULSE_SINK ALSA_CONFIG_PATH

clocks=(minute quarter hour alarm)
loads=(--load=module-native-protocol-unix)
for name in "${clocks[@]}"; do loads+=("--load=module-null-sink sink_name=$name rate=48000 channels=1"); done
# As root PulseAudio warns that it is meant for a user session; it runs all the same with these flags.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --log-target=stderr \
  "${loads[@]}" </dev/null >"$E2E_ROOT/pulseaudio.log" 2>&1 &
E2E_HELPERS+=($!)
server_answers() { pactl info >/dev/null 2>&1; }
eventually 15 "the private PulseAudio server did not start: $(tail -5 "$E2E_ROOT/pulseaudio.log" | tr '\n' ' ')" \
  server_answers

recorders=()
for name in "${clocks[@]}"; do
  parec -d "$name.monitor" --rate=48000 --channels=1 --format=s16le --latency-msec=20 \
    >"$E2E_ROOT/$name.raw" 2>"$E2E_ROOT/$name.parec.log" </dev/null &
  recorders+=($!)
  E2E_HELPERS+=($!)
done

workdir alarm
put_file alrm.dat "03-01-2024" "E10:30:35Tea"
start_almanac minute "FAKETIME=@2024-03-01 10:20:46" ALMANAC_SOUND=auto PULSE_SINK=minute
start_almanac quarter "FAKETIME=@2024-03-01 10:14:53" ALMANAC_SOUND=auto PULSE_SINK=quarter
start_almanac hour "FAKETIME=@2024-03-01 12:59:53" ALMANAC_SOUND=auto PULSE_SINK=hour
start_almanac alarm "FAKETIME=@2024-03-01 10:30:31" ALMANAC_SOUND=auto PULSE_SINK=alarm

on hour
wait_for_re " 1:00:(1[5-9]|2[0-9]) pm" 30
sleep 1
for name in "${clocks[@]}"; do
  on $name
  keys Escape
  wait_exit 5 >/dev/null
done
kill -INT "${recorders[@]}"
wait "${recorders[@]}" 2>/dev/null
for name in "${clocks[@]}"; do
  sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_ROOT/$name.raw" "$E2E_ROOT/$name.wav" ||
    fail "the recording of $name cannot be read: $(cat "$E2E_ROOT/$name.parec.log")"
done

# A tick is 0.1 clock tick (5.5 ms) of 130 Hz, too short for a pitch: counted as clicks, a second apart.
tick=0.0055
on minute
run=$(wav ticks "$E2E_ROOT/minute.wav" "$tick")
[ "$run" -ge 11 ] || fail "ticks a second apart, each $tick s long: only $run in a row:
$(wav clicks "$E2E_ROOT/minute.wav" 0.02)"
wav timed "$E2E_ROOT/minute.wav" 0.01 0.003 1010 0.0275 >/dev/null || fail "no minute beep of 1010 Hz for 27.5 ms"
pass "ten seconds of ticks, a second apart and $tick s each, and the minute beep at 1010 Hz"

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
