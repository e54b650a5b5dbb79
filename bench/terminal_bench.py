"""Measures programs running in an 80 x 25 tmux pane: time to the first complete screen, processor
time and wake-ups of all threads while idle, bytes written to the terminal, and peak memory.

Every program gets a tmux server of its own, driven through one control-mode client, so that a
poll of the pane costs a fraction of a millisecond and the start can be timed closely.
"""

import bisect
import datetime
import os
import shutil
import statistics
import subprocess
import tempfile
import time
import wave

ROWS, COLUMNS = 25, 80
START_SAMPLES = 5

TMUX_CONFIG = """\
set -g status off
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g history-limit 0
"""


def tmux_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


class Pane:
    """One tmux server with one 80 x 25 pane."""

    made = 0

    def __init__(self, work_dir, name):
        config = os.path.join(work_dir, "tmux.conf")
        with open(config, "w") as f:
            f.write(TMUX_CONFIG)
        self.target = "bench:0.0"
        # Now and then a new server or its control client fails at once while others start and
        # stop; a fresh server on a fresh socket does.
        failure = ""
        for attempt in range(5):
            Pane.made += 1
            self.socket = "almanac-bench-%d-%d-%s" % (os.getpid(), Pane.made, name)
            self.client = None
            try:
                self._open(config)
                return
            except (RuntimeError, OSError) as e:
                failure = str(e)
                self.close()
                time.sleep(0.2)
        raise RuntimeError("tmux would not start: " + failure)

    def _open(self, config):
        started = subprocess.run(["tmux", "-L", self.socket, "-f", config, "new-session", "-d", "-s", "bench",
                                  "-x", str(COLUMNS), "-y", str(ROWS), "sleep 86400"], stderr=subprocess.PIPE)
        if started.returncode != 0:
            raise RuntimeError(started.stderr.decode(errors="replace").strip())
        self.client = subprocess.Popen(["tmux", "-L", self.socket, "-C", "attach", "-t", "bench"],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.command("refresh-client -f no-output")

    def command(self, text):
        """Runs one tmux command through the control client; returns its output lines."""
        # Buffered both ways: an unbuffered readline reads a byte per system call, which made a poll of a
        # full screen cost milliseconds, and a start's measured time grow with the text on its screen.
        self.client.stdin.write((text + "\n").encode())
        self.client.stdin.flush()
        lines, inside = [], False
        while True:
            raw = self.client.stdout.readline()
            if not raw:
                raise RuntimeError("tmux control client ended during: " + text)
            line = raw.decode("utf-8", "replace").rstrip("\n")
            if not inside:
                # Blocks flagged 0 answer no command of ours (the attach itself).
                inside = line.startswith("%begin") and line.split()[-1] == "1"
                continue
            if line.startswith("%end") or line.startswith("%error"):
                if line.startswith("%error"):
                    raise RuntimeError("tmux: %s: %s" % (text, " ".join(lines)))
                return lines
            lines.append(line)

    def capture(self):
        return "\n".join(self.command("capture-pane -p -t " + self.target))

    def start(self, argv, cwd, env):
        """Starts argv in the pane (no shell between); returns the moment it was asked for. tmux runs a
        command of one word through the user's shell (several milliseconds of bash before the program),
        and one of several words directly, so every program is started the same way, through env."""
        words = ["respawn-pane", "-k", "-t", self.target, "-c", tmux_quote(cwd)]
        for key, value in env.items():
            words += ["-e", tmux_quote("%s=%s" % (key, value))]
        words += [tmux_quote(a) for a in ["env"] + list(argv)]
        started = time.perf_counter()
        self.command(" ".join(words))
        return started

    def pid(self):
        return int(self.command("display-message -p -t %s '#{pane_pid}'" % self.target)[0])

    def wait_for(self, markers, timeout=10.0):
        """Polls the pane until every marker shows; returns that moment, or None."""
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            screen = self.capture()
            if all(m in screen for m in markers):
                return time.perf_counter()
        return None

    def send_keys(self, keys):
        self.command("send-keys -t %s %s" % (self.target, tmux_quote(keys)))

    def pipe_to(self, path):
        self.command("pipe-pane -O -t %s %s" % (self.target, tmux_quote("cat >> " + path)))

    def stop_pipe(self):
        self.command("pipe-pane -t " + self.target)

    def close(self):
        if self.client:
            try:
                self.client.stdin.close()
                self.client.wait(timeout=5)
            except (OSError, subprocess.TimeoutExpired):
                self.client.kill()
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], stderr=subprocess.DEVNULL)
        # A server leaves its socket behind, and so does one that failed to start.
        socket_dir = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"), "tmux-%d" % os.getuid())
        try:
            os.unlink(os.path.join(socket_dir, self.socket))
        except OSError:
            pass


def read_int_field(path, field):
    with open(path) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


class ThreadCounters:
    """Processor time and voluntary context switches of every thread of a process. Threads are
    followed one by one between samples, so that one that ends between two samples still counts
    what it did up to the last sample that saw it."""

    def __init__(self, pid):
        self.pid = pid
        self.first = {}
        self.last = {}
        self.sampled = False

    def sample(self):
        task_dir = "/proc/%d/task" % self.pid
        try:
            tids = os.listdir(task_dir)
        except FileNotFoundError:
            return False
        for tid in tids:
            try:
                with open("%s/%s/schedstat" % (task_dir, tid)) as f:
                    cpu_ns = int(f.read().split()[0])
                switches = read_int_field("%s/%s/status" % (task_dir, tid), "voluntary_ctxt_switches")
            except (FileNotFoundError, ProcessLookupError, IndexError):
                continue
            # A thread first seen after the first sample began within the window: it counts from zero.
            self.first.setdefault(tid, (0, 0) if self.sampled else (cpu_ns, switches))
            self.last[tid] = (cpu_ns, switches)
        self.sampled = True
        return True

    def totals(self):
        cpu = sum(self.last[t][0] - self.first[t][0] for t in self.last)
        switches = sum(self.last[t][1] - self.first[t][1] for t in self.last)
        return cpu / 1e9, switches, len(self.last)


class SoundServer:
    """A private sound server with one null sink, "bench", that the program reaches natively through
    libpulse: PulseAudio, or PipeWire with WirePlumber and its pulse service under a private D-Bus
    session bus. Its home, runtime directory and bus are its own. `processes` are the ones whose cost
    is measured, by name."""

    def __init__(self, root, kind, label):
        self.kind = kind
        # A D-Bus address holds the path, and a comma or a space would end it.
        base = os.path.join(root, "sound-" + "".join(c if c.isalnum() else "-" for c in label))
        self.home = os.path.join(base, "home")
        self.runtime = os.path.join(base, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
                    "XDG_STATE_HOME": os.path.join(self.home, ".state"),
                    "PULSE_SERVER": "unix:%s/pulse/native" % self.runtime, "PULSE_SINK": "bench"}
        self.all = []
        self.processes = {}
        try:
            if kind == "pulseaudio":
                self._start_pulseaudio()
            else:
                self._start_pipewire()
        except (OSError, RuntimeError):
            self.stop()
            raise

    def _spawn(self, name, argv, measured=True):
        process = subprocess.Popen(argv, env=dict(os.environ, **self.env), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.all.append(process)
        if measured:
            self.processes[name] = process.pid

    def _wait(self, what, ready):
        deadline = time.monotonic() + 15
        while not ready():
            if any(p.poll() is not None for p in self.all) or time.monotonic() > deadline:
                raise RuntimeError("%s did not start" % what)
            time.sleep(0.1)

    def pactl(self, *args):
        return subprocess.run(["pactl"] + list(args), env=dict(os.environ, **self.env), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)

    def _start_pulseaudio(self):
        self._spawn("pulseaudio", ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                   "--use-pid-file=no", "--load=module-native-protocol-unix",
                                   "--load=module-null-sink sink_name=bench rate=48000 channels=1"])
        self._wait("the private PulseAudio server", lambda: self.pactl("info").returncode == 0)

    def _start_pipewire(self):
        bus = os.path.join(self.runtime, "bus")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus
        self._spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork",
                                    "--address=" + self.env["DBUS_SESSION_BUS_ADDRESS"]], measured=False)
        self._wait("the private D-Bus session bus", lambda: os.path.exists(bus))
        self._spawn("pipewire", ["pipewire"])
        self._wait("PipeWire", lambda: os.path.exists(os.path.join(self.runtime, "pipewire-0")))
        self._spawn("wireplumber", ["wireplumber"])
        self._spawn("pipewire-pulse", ["pipewire-pulse"])
        self._wait("pipewire-pulse", lambda: self.pactl("info").returncode == 0)
        if self.pactl("load-module", "module-null-sink", "sink_name=bench", "rate=48000", "channels=1").returncode:
            raise RuntimeError("pipewire-pulse made no null sink")
        self._wait("the null sink", lambda: "\tbench\t" in self.pactl("list", "short", "sinks").stdout)

    def streams(self):
        """How many streams play into the bench sink now."""
        sinks = self.pactl("list", "short", "sinks").stdout.split("\n")
        ids = [line.split("\t")[0] for line in sinks if "\tbench\t" in line]
        inputs = self.pactl("list", "short", "sink-inputs").stdout.split("\n")
        return sum(1 for line in inputs if ids and line.split("\t")[1:2] == ids[:1])

    def stop(self):
        for process in reversed(self.all):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()


def resident_kib(pid):
    try:
        return read_int_field("/proc/%d/status" % pid, "VmRSS")
    except FileNotFoundError:
        return None


def peak_memory_kib(pid):
    try:
        return read_int_field("/proc/%d/status" % pid, "VmHWM")
    except FileNotFoundError:
        return None


# How each program is started and how its first complete screen is known. `enter` brings an
# almanac variant to the screen where it waits.
def variants(build):
    almanac = os.path.abspath(os.path.join(build, "almanac"))
    today = datetime.date.today().strftime("%Y-%m-%d")
    clock_hints = ["Any key for MENU.", "Esc to quit."]
    menu = [("m", ["Press a number, or use up/down arrow and press ENTER."])]
    v = {
        "almanac": dict(argv=[almanac], env={"ALMANAC_SOUND": "none"}, markers=clock_hints),
        "almanac wav": dict(argv=[almanac], env={"ALMANAC_SOUND": "wav:{dir}/sound.wav"}, markers=clock_hints),
        "almanac menu": dict(argv=[almanac], env={"ALMANAC_SOUND": "none"}, markers=clock_hints, enter=menu,
                             short=True),
        "almanac dialogue": dict(argv=[almanac], env={"ALMANAC_SOUND": "none"}, markers=clock_hints,
                                 enter=menu + [("4", ["Enter new alarm information?"])], short=True),
        "almanac large": dict(argv=[almanac], env={"ALMANAC_SOUND": "none"}, markers=clock_hints,
                              files="large", idle=False),
        "almanac sky": dict(argv=[almanac], env={"ALMANAC_SOUND": "none", "ALMANAC_MOON": "sky"},
                            markers=clock_hints, short=True),
        "tty-clock": dict(argv=["tty-clock", "-s"], env={}, markers=[today]),
        "calcurse": dict(argv=["calcurse"], env={"HOME": "{dir}", "XDG_CONFIG_HOME": "{dir}/config",
                                                 "XDG_DATA_HOME": "{dir}/data"},
                         markers=["Appointments", "Calendar", "TODO", "OtherCmd"]),
    }
    # The default setting: the sound device where there is one, else silence at the same pace.
    v["almanac auto"] = dict(argv=[almanac], env={"ALMANAC_SOUND": "auto"}, markers=clock_hints)
    # The default setting on a desktop: ticks through a sound server (the private ones of the run), whose
    # processes' own processor time, wake-ups and memory are measured beside the program's; and with NT NC,
    # where nothing sounds, so that no stream may be open.
    v["almanac pulseaudio"] = dict(argv=[almanac], env={"ALMANAC_SOUND": "auto"}, markers=clock_hints,
                                   sound_server="pulseaudio")
    v["almanac pulseaudio NT NC"] = dict(argv=[almanac, "NT", "NC"], env={"ALMANAC_SOUND": "auto"},
                                         markers=clock_hints, sound_server="pulseaudio quiet")
    v["almanac pipewire"] = dict(argv=[almanac], env={"ALMANAC_SOUND": "auto"}, markers=clock_hints,
                                 sound_server="pipewire")
    # The ALSA back end on alsa-lib's null device, which takes every sample at once and never reports a
    # delay: no sound server answers, so the program opens ALSA's default device, made the null one.
    alsa_home = os.path.join(tempfile.gettempdir(), "almanac-bench-alsa-null")
    os.makedirs(alsa_home, exist_ok=True)
    with open(os.path.join(alsa_home, ".asoundrc"), "w") as f:
        f.write("pcm.!default { type null }\n")
    v["almanac alsa null"] = dict(argv=[almanac, "NC"], markers=clock_hints, env={
        "ALMANAC_SOUND": "auto", "HOME": alsa_home, "PULSE_SERVER": "unix:%s/no-server" % alsa_home})
    return v


def write_large_files(directory, lines):
    """notepad.dat, almanac.dat and this month's history file of `lines` lines each, read to the end."""
    today = datetime.date.today()
    mmddyyyy = today.strftime("%m-%d-%Y")
    month_name = today.strftime("%b")
    other_month = today.month % 12 + 1
    with open(os.path.join(directory, "notepad.dat"), "w", newline="") as f:
        for block in range(max(0, (lines - 4) // 6)):
            f.write("%02d-%02d-%d\r\n" % (other_month, 1 + block % 28, 2000 + block % 24))
            for n in range(4):
                f.write("A note of some length, line %d\r\n" % n)
            f.write("*\r\n")
        f.write("%s\r\nToday's first note\r\nToday's second note\r\n*\r\n" % mmddyyyy)
    with open(os.path.join(directory, "almanac.dat"), "w", newline="") as f:
        f.write("LAlmanac of the benchmark\r\nPORT=COM1:\r\n")
        for i in range(lines - 3):
            f.write("%02d-%02d(An event that recurs every year)\r\n" % (other_month, 1 + i % 28))
        f.write("%s(Today's event)\r\n" % mmddyyyy[:5])
    with open(os.path.join(directory, month_name + ".dat"), "w", newline="") as f:
        for i in range(lines):
            day = today.day if i % max(1, lines // 10) == 0 else 1 + (today.day + 1 + i % 27) % 28
            f.write("%s%02d%02d%d An event of some length to read, as month files hold them\r\n"
                    % ("B" if i % 3 == 0 else "E", today.month, day, 1500 + i % 500))


class Run:
    """One variant in its own pane, from its start to the end of its idle window."""

    def __init__(self, name, plan, root, run_number):
        self.name, self.plan = name, plan
        self.dir = os.path.join(root, "%s-%d" % (name.replace(" ", "-"), run_number))
        os.makedirs(self.dir)
        if plan.get("files") == "large":
            write_large_files(self.dir, plan["lines"])
        self.pane = Pane(self.dir, "%s-%d" % (name.replace(" ", "-"), run_number))
        self.result = {}
        self.counters = None
        self.server_counters = {}

    def time_start(self, pane, directory, extra_env):
        """Starts the program in the pane; the milliseconds to its complete screen, or None."""
        env = {k: v.format(dir=directory) for k, v in self.plan["env"].items()}
        env.update(extra_env)
        started = pane.start(self.plan["argv"], directory, env)
        shown = pane.wait_for(self.plan["markers"])
        return None if shown is None else (shown - started) * 1000

    def start(self):
        extra_env = {}
        if self.plan.get("sound_server"):
            server = self.plan.get("server")
            if server is None:
                self.result["error"] = "no sound server: " + self.plan.get("server_error", "not started")
                return False
            extra_env = dict(server.env)
        # One start is a few milliseconds, which the machine's other work can double: the figure is the
        # median of several, each in a fresh pane and a fresh directory (a program ended by its pane's end
        # may leave a lock behind), the last of which runs on into the idle window.
        samples = []
        for n in range(START_SAMPLES - 1):
            directory = "%s-start-%d" % (self.dir, n)
            os.makedirs(directory)
            for name in os.listdir(self.dir):
                if os.path.isfile(os.path.join(self.dir, name)):
                    os.link(os.path.join(self.dir, name), os.path.join(directory, name))
            pane = Pane(directory, "%s-start-%d" % (os.path.basename(self.dir), n))
            try:
                samples.append(self.time_start(pane, directory, extra_env))
            finally:
                pane.close()
        samples.append(self.time_start(self.pane, self.dir, extra_env))
        if None in samples:
            self.result["error"] = "no complete screen within 10 s"
            return False
        self.result["start_ms"] = statistics.median(samples)
        self.pid = self.pane.pid()
        for key, markers in self.plan.get("enter", []):
            self.pane.send_keys(key)
            if self.pane.wait_for(markers) is None:
                self.result["error"] = "the screen after %r did not show" % key
                return False
        return True

    def begin_window(self, seconds):
        self.seconds = seconds
        self.output = os.path.join(self.dir, "terminal-output")
        open(self.output, "w").close()
        self.pane.pipe_to(self.output)
        self.counters = ThreadCounters(self.pid)
        self.counters.sample()
        server = self.plan.get("server") if self.plan.get("sound_server") else None
        self.server_counters = {name: ThreadCounters(pid) for name, pid in server.processes.items()} if server else {}
        for counters in self.server_counters.values():
            counters.sample()
        self.began = time.perf_counter()
        self.sizes = [0]

    def tick(self):
        """Called about once a second during the window."""
        if self.counters and self.counters.sample():
            self.sizes.append(os.path.getsize(self.output))
        for counters in self.server_counters.values():
            counters.sample()

    def end_window(self):
        self.counters.sample()
        elapsed = time.perf_counter() - self.began
        self.pane.stop_pipe()
        cpu, switches, threads = self.counters.totals()
        written = os.path.getsize(self.output)
        steps = sorted(b - a for a, b in zip(self.sizes, self.sizes[1:]))
        self.result.update(
            cpu_percent=100 * cpu / elapsed, wakeups_per_s=switches / elapsed, bytes_per_s=written / elapsed,
            bytes_per_update=steps[len(steps) // 2] if steps else None, threads=threads,
            peak_kib=peak_memory_kib(self.pid), rss_kib=resident_kib(self.pid), seconds=elapsed)
        server = self.plan.get("server") if self.plan.get("sound_server") else None
        for name, counters in self.server_counters.items():
            counters.sample()
            server_cpu, server_switches, _ = counters.totals()
            self.result.update({"%s cpu_percent" % name: 100 * server_cpu / elapsed,
                                "%s wakeups_per_s" % name: server_switches / elapsed,
                                "%s rss_kib" % name: resident_kib(server.processes[name])})
        if server:
            self.result["streams"] = server.streams()
        if self.pane.capture().strip() == "" or not os.path.exists("/proc/%d" % self.pid):
            self.result["error"] = "the program ended during the window"

    def close(self):
        self.pane.close()


def measure(build, runs, seconds, short_seconds, large_lines, log):
    """Returns {variant: [result of each run]}."""
    plans = variants(build)
    plans["almanac large"]["lines"] = large_lines
    results = {name: [] for name in plans}
    root = tempfile.mkdtemp(prefix="almanac-bench-")
    started = []
    # One server for each variant that uses one, so that each server's cost is that variant's alone.
    servers = []
    for plan in plans.values():
        kind = plan.get("sound_server")
        if not kind:
            continue
        try:
            plan["server"] = SoundServer(root, kind.split()[0], kind)
            servers.append(plan["server"])
        except (OSError, RuntimeError) as e:
            plan["server_error"] = str(e)
            log("sound server %s: %s" % (kind, e))
    try:
        for run_number in range(runs):
            # Starts one after another, so that each start is timed on a quiet machine, and not at once after
            # the Google benchmarks or while the previous run's panes and servers are still going away: else
            # the first variant's start carries that work and the others' do not.
            time.sleep(2)
            for name, plan in plans.items():
                try:
                    run = Run(name, plan, root, run_number)
                except RuntimeError as e:
                    results[name].append({"error": str(e)})
                    log("run %d: %s %s" % (run_number + 1, name, e))
                    continue
                started.append(run)
                try:
                    ok = run.start()
                except RuntimeError as e:
                    run.result["error"], ok = str(e), False
                if not ok or not plan.get("idle", True):
                    started.remove(run)
                    results[name].append(run.result)
                    run.close()
                shown = run.result.get("error") or "%.1f ms to the screen" % run.result["start_ms"]
                log("run %d: %s %s" % (run_number + 1, name, shown))
            time.sleep(2)  # past the start's own work
            for run in started:
                run.begin_window(short_seconds if run.plan.get("short") else seconds)
            log("run %d: idle window of %d s" % (run_number + 1, seconds))
            pending = list(started)
            while pending:
                time.sleep(1)
                now = time.perf_counter()
                for run in list(pending):
                    if now - run.began >= run.seconds:
                        run.end_window()
                        pending.remove(run)
                    else:
                        run.tick()
            for run in started:
                results[run.name].append(run.result)
                run.close()
            started = []
    finally:
        for run in started:
            run.close()
        for server in servers:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)
    return results


def draw_offsets(turns_output, arrivals_path):
    """Each tick's moment less the moment the terminal received the draw nearest to it, in ms: what is
    heard against what is seen. A draw may reach the terminal in several reads; it counts from its first."""
    draws, last = [], None
    with open(arrivals_path) as f:
        for line in f:
            moment = float(line.split()[0])
            if last is None or moment - last > 0.005:
                draws.append(moment)
            last = moment
    offsets = []
    for line in turns_output.splitlines():
        if not line.strip() or not draws:
            continue
        tick = float(line.split()[0])
        i = bisect.bisect_left(draws, tick)
        nearest = min(draws[max(i - 1, 0):i + 1], key=lambda d: abs(d - tick))
        offsets.append(1000 * (tick - nearest))
    return offsets


def measure_offsets(build, seconds, conditions, log):
    """How far each tick lands from the moment the terminal receives the draw of its second, in ms, heard
    through each sound server: {condition: [offsets] or {"error": ...}}. A condition is (label, server kind,
    whether every core is kept busy meanwhile). The sink's monitor is recorded with the recorder of the
    journeys, which reports the moment of every read by its own stream's latency; the terminal's arrivals
    are stamped by the journeys' arrivals.py through tmux pipe-pane. The recording stops before the key
    that ends the clock."""
    almanac = os.path.abspath(os.path.join(build, "almanac"))
    recorder = os.path.abspath(os.path.join(build, "monitor_recorder"))
    wav_tool = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "wav.py")
    found = {}
    for label, kind, busy in conditions:
        root = tempfile.mkdtemp(prefix="almanac-offsets-")
        server = pane = record = stress = None
        try:
            server = SoundServer(root, kind, label)
            environment = dict(os.environ, **server.env)
            raw, times = os.path.join(root, "ticks.raw"), os.path.join(root, "ticks.times")
            record = subprocess.Popen([recorder, "bench.monitor", raw, times], env=environment,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if busy and shutil.which("stress-ng"):
                stress = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count() or 1), "--timeout",
                                           "%ds" % (seconds + 5)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            elif busy:
                raise RuntimeError("stress-ng is missing")
            directory = os.path.join(root, "clock")
            os.makedirs(directory)
            pane = Pane(directory, "offsets-" + "".join(c if c.isalnum() else "-" for c in label))
            # NC: a quarter hour's chime would hold the ticks.
            pane.start([almanac, "NC"], directory, dict(server.env, ALMANAC_SOUND="auto"))
            arrivals = os.path.join(root, "arrivals")
            stamper = os.path.join(os.path.dirname(wav_tool), "arrivals.py")
            pane.command("pipe-pane -O -t %s %s" % (pane.target, tmux_quote("python3 %s %s" % (stamper, arrivals))))
            time.sleep(seconds)
            record.send_signal(2)
            record.wait(5)
            pane.send_keys("Escape")
            time.sleep(0.5)
            wav = os.path.join(root, "ticks.wav")
            with open(raw, "rb") as f, wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(48000)
                w.writeframes(f.read())
            out = subprocess.run(["python3", wav_tool, "turns", wav, times, "0.04"], stdout=subprocess.PIPE,
                                 text=True, check=True).stdout
            offsets = draw_offsets(out, arrivals)
            found[label] = offsets if offsets else {"error": "no ticks recorded"}
            log("tick offsets, %s: %d ticks" % (label, len(offsets)))
        except (OSError, RuntimeError, subprocess.SubprocessError) as e:
            found[label] = {"error": str(e)}
            log("tick offsets, %s: %s" % (label, e))
        finally:
            if pane:
                pane.close()
            for process in (record, stress):
                if process and process.poll() is None:
                    process.kill()
                    process.wait()
            if server:
                server.stop()
            shutil.rmtree(root, ignore_errors=True)
    return found
