#!/usr/bin/env bash
# The clock heard through PipeWire's pulse service, on the real clock: PipeWire, WirePlumber and
# pipewire-pulse started privately under a private D-Bus session bus, a null sink per clock. Every tick
# of a recorded sink heard with the draw of its second, from the first; twenty seconds of the screen
# showing every second; no stream with NT NC; and the pulse service killed and started again with the ticks back afterwards.
# A PipeWire that cannot start here is a failure, never a skip.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
source "$(dirname "$0")/lib.sh"
source "$E2E_HERE/sound_lib.sh"

for tool in dbus-daemon pipewire pw-cli wireplumber pipewire-pulse pactl sox; do
  command -v "$tool" >/dev/null ||
    fail "$tool is not installed (scripts/setup.sh installs dbus-daemon, pipewire, wireplumber, pipewire-pulse, pulseaudio-utils and sox)"
done

# Everything of the session is the journey's own: runtime directory, configuration, state and bus.
export XDG_RUNTIME_DIR="$E2E_ROOT/pw" HOME="$E2E_ROOT/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_STATE_HOME="$HOME/.state" XDG_DATA_HOME="$HOME/.data"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER PULSE_SINK DISPLAY WAYLAND_DISPLAY
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"

# daemon NAME COMMAND...: runs COMMAND in the background, its output in $E2E_ROOT/NAME.log.
daemon() {
  local name=$1
  shift
  "$@" </dev/null >>"$E2E_ROOT/$name.log" 2>&1 &
  E2E_HELPERS+=($!)
  eval "${name//-/_}_pid=$!"
}
why() { tail -3 "$E2E_ROOT/$1.log" 2>/dev/null | tr '\n' ' '; }

daemon dbus dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
eventually 10 "the private D-Bus session bus did not start: $(why dbus)" test -S "$XDG_RUNTIME_DIR/bus"
daemon pipewire pipewire
eventually 10 "PipeWire did not start: $(why pipewire)" test -S "$XDG_RUNTIME_DIR/pipewire-0"
daemon wireplumber wireplumber
daemon pipewire-pulse pipewire-pulse
server_answers() { pactl info >/dev/null 2>&1; }
eventually 15 "pipewire-pulse did not answer: $(why pipewire-pulse) $(why wireplumber)" server_answers
# The sinks are PipeWire's own nodes, not the pulse service's modules, so that they outlive its
# restart: each clock's stream then comes back to its own sink, never to another's.
for sink in ticks quiet silent spare; do
  pw-cli create-node adapter "{ factory.name=support.null-audio-sink node.name=$sink media.class=Audio/Sink
    object.linger=true audio.rate=48000 audio.channels=1 audio.position=[ MONO ] }" >/dev/null ||
    fail "PipeWire made no null sink $sink: $(why pipewire)"
done
sinks_there() { [ "$(pactl list short sinks | grep -cE $'\t(ticks|quiet|silent|spare)\t')" -eq 4 ]; }
eventually 10 "the null sinks did not appear: $(pactl list short sinks | tr '\n' ' ')" sinks_there

# The recorders' runtime directory is the session's: record_monitor names it.
ln -s "$XDG_RUNTIME_DIR" "$E2E_ROOT/session"
record_monitor session ticks
ticks_recorder=$!

start_almanac ticks ALMANAC_SOUND=auto PULSE_SINK=ticks -- NC
stamp_arrivals ticks
start_almanac quiet ALMANAC_SOUND=auto PULSE_SINK=quiet -- NC
start_almanac silent ALMANAC_SOUND=auto PULSE_SINK=silent -- NT NC
start_almanac spare ALMANAC_SOUND=auto PULSE_SINK=spare -- NC
# Long enough to see every second through the service's restart however late it comes (below).
sample_seconds quiet 32
sample_seconds spare 32

# The ticks clock is heard a few seconds after its first ticks are left out, while the service settles
# the new stream's latency; on a loaded machine that may take longer.
ticks_recorded() {
  sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_ROOT/ticks.raw" "$E2E_ROOT/ticks-so-far.wav" 2>/dev/null &&
    [ "$(wav clicks "$E2E_ROOT/ticks-so-far.wav" 0.02 | wc -l)" -ge 5 ]
}
sleep 8
eventually 12 "the ticks clock was not heard in 20 s: $(cat "$E2E_ROOT/ticks.recorder.log")" ticks_recorded
silent_sink=$(pactl list short sinks | awk '$2 == "silent" { print $1 }')
if pactl list short sink-inputs | awk -v sink="$silent_sink" '$2 == sink { found = 1 } END { exit !found }'; then
  fail "with NT NC a stream is open on its sink:
$(pactl list short sink-inputs)"
fi
pass "NT NC: no stream is open while nothing can sound"

# The pulse service goes away for four seconds; the clocks keep their seconds and their ticks come back.
kill -KILL "$pipewire_pulse_pid"
wait "$pipewire_pulse_pid" 2>/dev/null
sleep 4
daemon pipewire-pulse pipewire-pulse
eventually 15 "pipewire-pulse did not come back: $(why pipewire-pulse)" server_answers
eventually 10 "the null sinks are gone with the pulse service: $(pactl list short sinks | tr '\n' ' ')" sinks_there
record_monitor session spare
spare_recorder=$!
sleep 5

wait_samplers
for name in ticks quiet silent spare; do
  on $name
  keys Escape
  wait_exit 5 >/dev/null
done
kill -INT "$ticks_recorder" "$spare_recorder" 2>/dev/null
wait "$ticks_recorder" "$spare_recorder" 2>/dev/null
for name in ticks spare; do
  sox -t raw -r 48000 -e signed -b 16 -c 1 "$E2E_ROOT/$name.raw" "$E2E_ROOT/$name.wav" ||
    fail "the recording of $name cannot be read: $(cat "$E2E_ROOT/$name.recorder.log")"
done

every_second_shown quiet 19
pass "twenty seconds on a sink nobody records: every second shown"

# The ticks clock's stream went with the service too; its recording ends there.
# PipeWire's pulse service moves a stream's read index a whole graph cycle (1024 samples, 21.3 ms) at a
# time, so the clock's placing and the recorder's measure each know a sample's moment only to within a
# cycle: on loaded cores a run's ticks stand off their digits by up to 13 ms either way, all by about the
# same, from the phase of the cycle the reports fell in. Within a cycle is still with the digit.
ticks_with_the_digit ticks 4 15 25
pass "the ticks a second apart, heard with their digits from the first: $(cat "$E2E_ROOT/ticks.gaps" | tr '\n' ' ')"

every_second_shown spare 19
run=$(wav ticks "$E2E_ROOT/spare.wav" 0.0055)
[ "$run" -ge 3 ] || fail "no ticks after the pulse service came back: $(wav clicks "$E2E_ROOT/spare.wav" 0.02)"
pass "the pulse service killed and restarted: every second shown meanwhile, the ticks back"
