#!/usr/bin/env bash
# The clock through ALSA itself, with no sound server for the program's own stream: alsa-lib's devices
# chosen as the default in a private configuration (~/.asoundrc), on the real clock. The null device takes
# every sample at once and never reports a delay, so the clock paces it: every second shown for twenty
# seconds while it ticks, the stream open on ALSA all along. ALSA's pulse plugin into a private PulseAudio
# server, whose sink's monitor is recorded: every tick heard with the draw of its second, the minute beep
# standing for the tick of second 00, the first ticks left out until the plugin's count has settled. A real
# card's own clock, its rewinds and its underruns are not here: this machine has none, and the unit tests
# drive those through a fake ALSA.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/sound_lib.sh"

for tool in pulseaudio pactl sox; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs pulseaudio, pulseaudio-utils and sox)"
done
plugin=$(ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so 2>/dev/null | head -1)
[ -n "$plugin" ] || fail "ALSA's pulse plugin is not installed (scripts/setup.sh installs libasound2-plugins)"

unset PULSE_SERVER PULSE_SINK
server="$E2E_ROOT/main/pulse/native"
mkdir -p "$E2E_ROOT/main" "$E2E_ROOT/null-home" "$E2E_ROOT/plugin-home"
chmod 700 "$E2E_ROOT/main"
XDG_RUNTIME_DIR="$E2E_ROOT/main" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
  --use-pid-file=no --log-target=stderr --load=module-native-protocol-unix \
  "--load=module-null-sink sink_name=ticks rate=48000 channels=1" </dev/null >>"$E2E_ROOT/main.log" 2>&1 &
E2E_HELPERS+=($!)
eventually 15 "the private PulseAudio server did not start: $(tail -5 "$E2E_ROOT/main.log" | tr '\n' ' ')" \
  env PULSE_SERVER="unix:$server" pactl info
record_monitor main ticks
recorder=$!

echo 'pcm.!default { type null }' >"$E2E_ROOT/null-home/.asoundrc"
printf 'pcm.!default { type pulse server "unix:%s" device "ticks" }\n' "$server" >"$E2E_ROOT/plugin-home/.asoundrc"
# The program's own libpulse finds no server, so it takes the ALSA default device.
nowhere="PULSE_SERVER=unix:$E2E_ROOT/nowhere/native"
start_almanac null ALMANAC_SOUND=auto "HOME=$E2E_ROOT/null-home" "$nowhere" -- NC
start_almanac plugin ALMANAC_SOUND=auto "HOME=$E2E_ROOT/plugin-home" "$nowhere" -- NC
stamp_arrivals plugin
sample_seconds null 20

on null
sleep 3
grep -q libasound "/proc/$(program_pid)/maps" || fail "the clock on the null device did not open ALSA"
inputs() { PULSE_SERVER="unix:$server" pactl list sink-inputs 2>/dev/null; }
plugin_stream() { inputs | grep -q 'application.process.id = "'"$(on plugin; program_pid)"'"'; }
eventually 5 "the clock through the pulse plugin has no stream on the server: $(inputs)" plugin_stream
if inputs | grep -q 'application.process.id = "'"$(program_pid)"'"'; then
  fail "the clock on the null device reached the server itself"
fi
wait_samplers
grep -q libasound "/proc/$(program_pid)/maps" || fail "the null device's stream was closed while it ticked"
# The recording ends before the key that ends the clocks: the plugin hands on what it takes, so a tick
# written ahead cannot be taken back when a key cuts the second short.
kill -INT "$recorder"
wait "$recorder" 2>/dev/null
for name in null plugin; do
  on $name
  keys Escape
  wait_exit 5 >/dev/null
done
sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_ROOT/ticks.raw" "$E2E_ROOT/plugin.wav" ||
  fail "the recording cannot be read: $(cat "$E2E_ROOT/ticks.recorder.log")"
cp "$E2E_ROOT/ticks.times" "$E2E_ROOT/plugin.times"

every_second_shown null 19
pass "the null device: every second shown for twenty seconds while it ticks"

# The plugin hands on libpulse's interpolated latency, which on loaded cores starts up to 12 ms off the
# server's own and comes to it over some ten seconds: the middle of the ticks is allowed a little more
# than through libpulse itself, the farthest the same.
ticks_with_the_digit plugin 10 8 15
pass "the pulse plugin: the ticks heard with their digits: $(cat "$E2E_ROOT/plugin.gaps" | tr '\n' ' ')"
