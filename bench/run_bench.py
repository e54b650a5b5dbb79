"""Runs every benchmark in bench/ and prints one table: figure, this program, each peer, the ratio
to the better peer, and the goal.

usage: run_bench.py BUILD_DIR
The table goes to standard output and, with the run's date, machine and notes, to docs/performance.md
(BENCH_REPORT names another file; an empty one writes none).
BENCH_SECONDS (default 60): the idle window; the menu and dialogue windows are at most 30 s.
BENCH_RUNS (default 3): runs of every figure; each figure is their median, the spread in brackets.
"""

import glob
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import sync_bench
import terminal_bench

HERE = os.path.dirname(os.path.abspath(__file__))
PEERS = ["tty-clock", "calcurse"]
# Benchmarks of bench/*.cpp that have rows of their own below; any other one gets a generic row.
OWN_ROWS = {"startup_bench", "notepad_bench", "loop_bench", "painter_bench", "report_bench", "exchange_bench"}


def log(message):
    print("bench: " + message, file=sys.stderr, flush=True)


class Figure:
    """The values of one figure over the runs."""

    def __init__(self, values, error=None):
        self.values = [v for v in values if v is not None]
        self.error = error

    @property
    def median(self):
        return statistics.median(self.values) if self.values else None

    def text(self, digits):
        if not self.values:
            return "failed" + (": " + self.error if self.error else "")
        fmt = "%%.%df" % digits
        med = fmt % self.median
        if len(self.values) == 1:
            return med
        return "%s [%s-%s]" % (med, fmt % min(self.values), fmt % max(self.values))


def terminal_figure(results, variant, key, scale=1.0):
    runs = results.get(variant, [])
    errors = [r["error"] for r in runs if "error" in r]
    return Figure([r[key] * scale for r in runs if key in r and r[key] is not None and "error" not in r],
                  errors[0] if errors else None)


def run_google_benchmarks(build, runs):
    """{executable: {benchmark name: [iteration results]}} for every bench/*.cpp built."""
    found = {}
    for source in sorted(glob.glob(os.path.join(HERE, "*.cpp"))):
        name = os.path.splitext(os.path.basename(source))[0]
        exe = os.path.join(build, name)
        if not os.access(exe, os.X_OK):
            log("%s: not built (Google Benchmark missing?)" % name)
            found[name] = None
            continue
        log("running %s" % name)
        started = time.time()
        out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_repetitions=%d" % runs],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        log("%s took %.0f s" % (name, time.time() - started))
        try:
            report = json.loads(out.stdout)
        except json.JSONDecodeError:
            found[name] = None
            continue
        by_name = {}
        for b in report.get("benchmarks", []):
            if b.get("run_type") == "aggregate":
                continue
            by_name.setdefault(b.get("run_name", b["name"]), []).append(b)
        found[name] = by_name
    return found


UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def bench_figure(gbench, exe, prefix, key="real_time"):
    """The figure of the first benchmark of `exe` whose name starts with `prefix`."""
    runs = (gbench.get(exe) or {})
    for name, results in runs.items():
        if name.startswith(prefix):
            errors = [r.get("error_message") for r in results if r.get("error_occurred")]
            if errors:
                return Figure([], errors[0])
            if key == "real_time":
                return Figure([r["real_time"] * UNIT_TO_MS[r.get("time_unit", "ns")] for r in results])
            return Figure([r.get(key) for r in results])
    return Figure([], "not run")


def row(label, this, peers=None, goal="", met=None, digits=2):
    peers = peers or {}
    better = min((p.median for p in peers.values() if p.median is not None), default=None)
    ratio = "-"
    if this.median is not None and better:
        ratio = "%.2f" % (this.median / better)
    judged = "-" if met is None else ("yes" if met else "NO")
    return [label, this.text(digits)] + [peers[p].text(digits) if p in peers else "-" for p in PEERS] + \
        [ratio, goal, judged]


def at_most(figure, limit):
    return None if figure.median is None or limit is None else figure.median <= limit


def better_peer(peers):
    return min((p.median for p in peers.values() if p.median is not None), default=None)


def terminal_rows(t, sound_device, menu_seconds):
    rows = []

    def with_peers(key, scale=1.0):
        return (terminal_figure(t, "almanac", key, scale),
                {p: terminal_figure(t, p, key, scale) for p in PEERS})

    this, peers = with_peers("cpu_percent")
    rows.append(row("idle CPU %, clock screen, sound none", this, peers, "<= better peer",
                    at_most(this, better_peer(peers)), 4))
    wav = terminal_figure(t, "almanac wav", "cpu_percent")
    rows.append(row("idle CPU %, clock screen, WAV recorder", wav, goal="<= 0.5", met=at_most(wav, 0.5), digits=4))
    auto = "sound auto (%s)" % ("the device" if sound_device else "no device here: silent")
    dev = terminal_figure(t, "almanac auto", "cpu_percent")
    rows.append(row("idle CPU %%, clock screen, %s" % auto, dev, goal="<= 0.5", met=at_most(dev, 0.5), digits=4))
    this, peers = with_peers("wakeups_per_s")
    rows.append(row("wake-ups/s, clock screen, sound none", this, peers, "<= 1.02", at_most(this, 1.02)))
    rows.append(row("wake-ups/s, clock screen, WAV recorder", terminal_figure(t, "almanac wav", "wakeups_per_s"),
                    goal="report"))
    rows.append(row("wake-ups/s, clock screen, %s" % auto, terminal_figure(t, "almanac auto", "wakeups_per_s"),
                    goal="report"))
    for variant, what in (("almanac menu", "main menu"), ("almanac dialogue", "alarm dialogue")):
        w = terminal_figure(t, variant, "wakeups_per_s")
        rows.append(row("wake-ups/s, %s waiting for a key (%d s)" % (what, menu_seconds), w, goal="0 (no keys)",
                        met=at_most(w, 0.0)))
        c = terminal_figure(t, variant, "cpu_percent")
        rows.append(row("CPU %%, %s waiting for a key (%d s)" % (what, menu_seconds), c, goal="0", met=at_most(c, 0.0),
                        digits=4))
    this, peers = with_peers("bytes_per_s")
    rows.append(row("bytes/s to the terminal, idle, minute redraw included", this, peers, "<= 60",
                    at_most(this, 60), 1))
    this, peers = with_peers("bytes_per_update")
    rows.append(row("bytes per second's update alone (median second)", this, peers, "<= 16",
                    at_most(this, 16), 0))
    this, peers = with_peers("start_ms")
    tty_clock = peers["tty-clock"].median
    rows.append(row("ms from start to the complete screen (peers: first frame)", this, peers, "<= 1.2 x tty-clock",
                    at_most(this, 1.2 * tty_clock) if tty_clock else None, 1))
    rows.append(row("ms from start to the clock screen, %s" % auto, terminal_figure(t, "almanac auto", "start_ms"),
                    goal="report", digits=1))
    rows.append(row("ms from start to the clock screen, ALMANAC_MOON=sky",
                    terminal_figure(t, "almanac sky", "start_ms"), goal="report", digits=1))
    large = terminal_figure(t, "almanac large", "start_ms")
    rows.append(row("ms from start to the clock screen, 10^5-line files (real program)", large, goal="<= 100",
                    met=at_most(large, 100), digits=1))
    this, peers = with_peers("peak_kib", 1 / 1024)
    rows.append(row("peak resident memory MiB (VmHWM), sound none", this, peers, "<= 4", at_most(this, 4.0)))
    wav = terminal_figure(t, "almanac wav", "peak_kib", 1 / 1024)
    rows.append(row("peak resident memory MiB (VmHWM), WAV recorder", wav, goal="report"))
    rows.append(row("peak resident memory MiB (VmHWM), %s" % auto,
                    terminal_figure(t, "almanac auto", "peak_kib", 1 / 1024), goal="report"))
    rows.append(row("peak resident memory MiB (VmHWM), ALMANAC_MOON=sky",
                    terminal_figure(t, "almanac sky", "peak_kib", 1 / 1024), goal="report"))
    return rows + sound_server_rows(t)


def sound_server_rows(t):
    """Idle on the clock screen with ticks on, through each private server, beside sound none."""
    rows = []
    none_cpu = terminal_figure(t, "almanac", "cpu_percent")
    none_wakeups = terminal_figure(t, "almanac", "wakeups_per_s")
    none_rss = terminal_figure(t, "almanac", "rss_kib", 1 / 1024)
    rows.append(row("sound none, for the rows below: CPU % / wake-ups/s / resident MiB (VmRSS)",
                    Figure([none_cpu.median] if none_cpu.median is not None else []), goal="%s / %s" % (
                        none_wakeups.text(2), none_rss.text(2)), digits=4))
    pa = "almanac pulseaudio"
    cpu = terminal_figure(t, pa, "cpu_percent")
    rows.append(row("idle CPU %, ticks through PulseAudio (null sink)", cpu, goal="<= 0.03", met=at_most(cpu, 0.03),
                    digits=4))
    w = terminal_figure(t, pa, "wakeups_per_s")
    rows.append(row("wake-ups/s, ticks through PulseAudio", w, goal="<= 3", met=at_most(w, 3)))
    rss = terminal_figure(t, pa, "rss_kib", 1 / 1024)
    rows.append(row("resident memory MiB (VmRSS), ticks through PulseAudio", rss, goal="<= 8", met=at_most(rss, 8)))
    server_cpu = terminal_figure(t, pa, "pulseaudio cpu_percent")
    rows.append(row("  PulseAudio's CPU % meanwhile", server_cpu, goal="<= 0.05", met=at_most(server_cpu, 0.05),
                    digits=4))
    server_w = terminal_figure(t, pa, "pulseaudio wakeups_per_s")
    rows.append(row("  PulseAudio's wake-ups/s meanwhile", server_w, goal="<= 6", met=at_most(server_w, 6)))
    rows.append(row("  PulseAudio's resident MiB", terminal_figure(t, pa, "pulseaudio rss_kib", 1 / 1024),
                    goal="report"))
    quiet = "almanac pulseaudio NT NC"
    streams = terminal_figure(t, quiet, "streams")
    rows.append(row("streams open with NT NC (PulseAudio)", streams, goal="0", met=at_most(streams, 0), digits=0))
    rows.append(row("  CPU %, NT NC through PulseAudio", terminal_figure(t, quiet, "cpu_percent"), goal="report",
                    digits=4))
    rows.append(row("  wake-ups/s, NT NC through PulseAudio", terminal_figure(t, quiet, "wakeups_per_s"),
                    goal="report"))
    null = "almanac alsa null"
    cpu = terminal_figure(t, null, "cpu_percent")
    rows.append(row("idle CPU %, ticks through ALSA's null device", cpu, goal="<= 0.03", met=at_most(cpu, 0.03),
                    digits=4))
    w = terminal_figure(t, null, "wakeups_per_s")
    rows.append(row("wake-ups/s, ticks through ALSA's null device", w, goal="<= 3", met=at_most(w, 3)))
    pw = "almanac pipewire"
    total = Figure([])
    runs = [r for r in t.get(pw, []) if "error" not in r]
    if runs:
        total = Figure([r["cpu_percent"] + sum(r.get("%s cpu_percent" % p, 0) for p in PIPEWIRE) for r in runs])
    rows.append(row("idle CPU %, ticks through PipeWire", terminal_figure(t, pw, "cpu_percent"), goal="report",
                    digits=4))
    rows.append(row("wake-ups/s, ticks through PipeWire", terminal_figure(t, pw, "wakeups_per_s"), goal="report"))
    rows.append(row("resident memory MiB (VmRSS), ticks through PipeWire",
                    terminal_figure(t, pw, "rss_kib", 1 / 1024), goal="report"))
    for process in PIPEWIRE:
        rows.append(row("  %s: CPU %% / wake-ups/s / resident MiB" % process,
                        terminal_figure(t, pw, "%s cpu_percent" % process),
                        goal="%s / %s" % (terminal_figure(t, pw, "%s wakeups_per_s" % process).text(2),
                                          terminal_figure(t, pw, "%s rss_kib" % process, 1 / 1024).text(2)),
                        digits=4))
    rows.append(row("  CPU % of the program and the three together", total, goal="<= 1", met=at_most(total, 1),
                    digits=4))
    return rows


PIPEWIRE = ["pipewire", "pipewire-pulse", "wireplumber"]


def offset_rows(offsets):
    rows = []
    goals = {"PulseAudio, idle": (5, 15), "PulseAudio, every core busy": (5, 15), "PipeWire, idle": (10, 20)}
    for label, found in offsets.items():
        median_goal, p99_goal = goals.get(label, (None, None))
        if isinstance(found, dict):
            rows.append(row("tick - draw ms, %s" % label, Figure([], found["error"]), goal="-"))
            continue
        ordered = sorted(found)
        median = Figure([statistics.median(ordered)])
        p99 = Figure([ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]])
        worst = Figure([max(ordered, key=abs)])
        rows.append(row("tick - draw ms, %s, median of %d" % (label, len(ordered)), median,
                        goal="within %s" % median_goal if median_goal else "report",
                        met=None if median_goal is None else abs(median.median) <= median_goal, digits=1))
        rows.append(row("  99th percentile", p99, goal="within %s" % p99_goal if p99_goal else "report",
                        met=None if p99_goal is None else abs(p99.median) <= p99_goal, digits=1))
        rows.append(row("  furthest", worst, goal="report", digits=1))
    return rows


def google_rows(g):
    rows = []
    starts = {}
    for lines, label in ((10000, "10^4"), (100000, "10^5"), (1000000, "10^6")):
        f = bench_figure(g, "startup_bench", "BM_StartToClockScreen/files:0/lines:%d/" % lines)
        starts[lines] = f
        goal, met = ("<= 100", at_most(f, 100)) if lines == 100000 else ("linear", None)
        rows.append(row("ms start-up stages to clock screen, 3 files of %s lines" % label, f, goal=goal, met=met))
    for low, high in ((10000, 100000), (100000, 1000000)):
        a, b = starts[low].median, starts[high].median
        factor = Figure([b / a] if a and b else [])
        rows.append(row("  growth %s -> %s lines (x)" % ("10^4" if low == 10000 else "10^5",
                                                          "10^5" if high == 100000 else "10^6"),
                        factor, goal="<= about 10", met=at_most(factor, 11)))
    for kind, label in ((1, "notepad.dat"), (2, "almanac.dat"), (3, "month file")):
        f = bench_figure(g, "startup_bench", "BM_StartToClockScreen/files:%d/lines:1000000/" % kind)
        rows.append(row("  of which %s alone, 10^6 lines, ms" % label, f, goal="-"))
    f = bench_figure(g, "notepad_bench", "BM_MarkTodayNotesDeleted")
    intact = bench_figure(g, "notepad_bench", "BM_MarkTodayNotesDeleted", "intact")
    intact_ok = bool(intact.values) and all(v == 1 for v in intact.values)
    rows.append(row("ms deleting today's notes, notepad.dat of 10^6 lines (file intact: %s)" %
                    ("yes" if intact_ok else "NO"), f, goal="<= 1000, intact",
                    met=None if f.median is None else f.median <= 1000 and intact_ok, digits=0))
    rate = bench_figure(g, "loop_bench", "BM_ClockLoopOneDay", "simulated_seconds_per_second")
    rows.append(row("fake-clock loop, simulated seconds per real second", rate, goal=">= 259200",
                    met=None if rate.median is None else rate.median >= 259200, digits=0))
    thirty = Figure([30 * 86400 / v for v in rate.values if v])
    rows.append(row("  30 simulated days take s", thirty, goal="< 10", met=None if thirty.median is None else
                    thirty.median < 10))
    for bench, label in (("BM_PaintFirstFrame", "first frame"), ("BM_PaintSchemeChange", "scheme change")):
        for bce, terminal in ((1, "erase in colour (tmux)"), (0, "erase to default")):
            name = "%s/bce:%d" % (bench, bce)
            rows.append(row("painter bytes, %s, %s" % (label, terminal),
                            bench_figure(g, "painter_bench", name, "bytes"), goal="report", digits=0))
            rows.append(row("  ms to work them out", bench_figure(g, "painter_bench", name), goal="-", digits=3))
    classic = bench_figure(g, "almanac_bench", "BM_CalendarAndMoon")
    for name, label in (("BM_CalendarAndSkyMoon", "a year's days"), ("BM_CalendarAndSkyMoonHarvestDay",
                                                                      "the harvest moon's day")):
        sky = bench_figure(g, "almanac_bench", name)
        extra = Figure([s - classic.median for s in sky.values] if classic.median is not None else [], sky.error)
        rows.append(row("ms a recomputation adds with ALMANAC_MOON=sky, %s" % label, extra, goal="<= 2",
                        met=at_most(extra, 2), digits=3))
    day = bench_figure(g, "sound_bench", "BM_DayOfChimesResidentMemory", "rss_mib_after_day")
    first = bench_figure(g, "sound_bench", "BM_DayOfChimesResidentMemory", "rss_mib_after_first_hour")
    grown = Figure([d - f for d, f in zip(day.values, first.values)] if day.values and first.values else [])
    # The benchmark's process has run the other sound benchmarks first: its growth over the day is the
    # figure, beside the program's own resident memory through PulseAudio above.
    rows.append(row("MiB the sound layer grows over a day of chimes and strikes (fake clock)", grown,
                    goal="<= 0.5", met=at_most(grown, 0.5)))
    rows.append(row("  resident MiB of that process after the day", day, goal="report"))
    for exe, benchmarks in sorted(g.items()):
        if exe in OWN_ROWS:
            continue
        if benchmarks is None:
            rows.append(row(exe, Figure([], "not built or failed"), goal="-"))
            continue
        for name in benchmarks:
            rows.append(row("%s: %s, ms" % (exe, name), bench_figure(g, exe, name), goal="-", digits=4))
    return rows


def report_program_ms(build, lines, runs, starts=20):
    """`almanac --today` as a whole process, in a directory of data files of `lines` lines: per run the
    median of `starts` starts, in ms."""
    almanac = os.path.abspath(os.path.join(build, "almanac"))
    values = []
    with tempfile.TemporaryDirectory() as directory:
        terminal_bench.write_large_files(directory, lines)
        for _ in range(runs):
            times = []
            for _ in range(starts):
                began = time.perf_counter()
                done = subprocess.run([almanac, "--today"], cwd=directory, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL)
                times.append((time.perf_counter() - began) * 1000)
                if done.returncode != 0 or b"Today's event" not in done.stdout:
                    return Figure([], "the report did not come out whole")
            values.append(statistics.median(times))
    return Figure(values)


def report_rows(g, build, runs):
    rows = []
    for lines, label, goal in ((100, "files of 100 lines", "<= 5"), (100000, "files of 10^5 lines", "<= 100")):
        limit = float(goal.split()[-1])
        f = bench_figure(g, "report_bench", "BM_TodayReport/lines:%d/" % lines)
        rows.append(row("ms the day's report (--today), %s, read and composed" % label, f, goal=goal,
                        met=at_most(f, limit), digits=3))
        f = report_program_ms(build, lines, runs)
        rows.append(row("ms almanac --today, %s, the whole process" % label, f, goal=goal,
                        met=at_most(f, limit), digits=2))
    return rows


def import_processes_ms(build, runs):
    """almanac --import and calcurse -i of the calendar that --export writes for 10^4 notes, each into an
    empty directory, as whole processes: ({"almanac": Figure, "calcurse": Figure}), in ms."""
    almanac = os.path.abspath(os.path.join(build, "almanac"))
    commands = {"almanac": lambda target, calendar: ([almanac, "--import", calendar], dict(os.environ, ALMANAC_DIR=target))}
    if shutil.which("calcurse"):
        commands["calcurse"] = lambda target, calendar: (["calcurse", "-D", target, "-i", calendar], None)
    figures = {}
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "notepad.dat"), "w", newline="") as notepad:
            for i in range(10000):
                notepad.write("%02d-%02d-%d\r\nNote %d, line 0\r\n*\r\n" % (1 + i % 12, 1 + i % 28, 2000 + i % 30, i))
        calendar = os.path.join(directory, "notes.ics")
        if subprocess.run([almanac, "--export", calendar], env=dict(os.environ, ALMANAC_DIR=directory)).returncode:
            return {"almanac": Figure([], "--export failed")}
        for name, command in commands.items():
            values = []
            for run in range(runs):
                target = os.path.join(directory, "%s%d" % (name, run))
                os.mkdir(target)
                argv, env = command(target, calendar)
                began = time.perf_counter()
                done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                values.append((time.perf_counter() - began) * 1000)
                if done.returncode != 0:
                    values = None
                    break
            figures[name] = Figure(values) if values else Figure([], "%s failed" % name)
    return figures


def exchange_rows(g, build, runs):
    export = bench_figure(g, "exchange_bench", "BM_ExportNotes")
    imported = bench_figure(g, "exchange_bench", "BM_ImportNotes")
    processes = import_processes_ms(build, runs)
    ours = processes.pop("almanac")
    return [row("ms --export, 10^4 notes, read and written", export, goal="<= 1000", met=at_most(export, 1000), digits=1),
            row("ms --import, 10^4 notes, read and appended", imported, goal="<= 1000", met=at_most(imported, 1000),
                digits=1),
            row("ms almanac --import, 10^4 notes, the whole process (calcurse -i)", ours, processes, goal="<= 1000",
                met=at_most(ours, 1000), digits=1)]


def sync_rows(build):
    """The sync against a local Radicale; BENCH_SYNC_RUNS runs (default 1: a run takes about a minute)."""
    found = sync_bench.measure(build, int(os.environ.get("BENCH_SYNC_RUNS", "1")))
    if "error" in found:
        failed = Figure([], found["error"])
        return [row("s almanac --sync, first sync of 10^3 notes", failed, goal="<= 2 x curl"),
                row("s almanac --sync, nothing to do, 10^3 items each side", failed, goal="<= 0.5")]
    first, by_curl, idle = Figure(found["first"]), Figure(found["curl"]), Figure(found["idle"])
    ratio = Figure([f / c for f, c in zip(found["first"], found["curl"])])
    return [row("s almanac --sync, first sync of 10^3 notes (Radicale)", first, goal="report"),
            row("  s curl putting 10^3 items one by one, same run", by_curl, goal="report"),
            row("  first sync / curl (x)", ratio, goal="<= 2", met=at_most(ratio, 2)),
            row("s almanac --sync, nothing to do, 10^3 items each side", idle, goal="<= 0.5", met=at_most(idle, 0.5),
                digits=3)]


def table_lines(rows):
    header = ["figure", "almanac"] + PEERS + ["ratio", "goal", "met"]
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"
    return [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [line(r) for r in rows]


QUICK_NOTE = "Quick mode: an idle window under 60 s may hold no minute turn, so bytes/s leaves out its redraw."


def write_report(path, summary, rows, quick):
    """docs/performance.md: the run's date and machine, its table and the notes that explain it."""
    with open(os.path.join(HERE, "performance_notes.md")) as f:
        notes = f.read()
    text = ["# Performance", "",
            "Written by `make bench` (scripts/bench.sh), which runs every benchmark in bench/ (the run below says",
            "how long it took); a quick run: `make bench BENCH_SECONDS=10 BENCH_RUNS=1 BENCH_OFFSET_SECONDS=10`.",
            "Each figure is the median of the runs, with their spread in brackets.", "",
            "The latest run, on %s. %s" % (time.strftime("%Y-%m-%d"), summary), ""]
    text += table_lines(rows)
    if quick:
        text += ["", QUICK_NOTE]
    with open(path, "w") as f:
        f.write("\n".join(text) + "\n\n" + notes)


def machine():
    model = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for l in f:
                if l.startswith("model name"):
                    model = l.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%d x %s, Linux %s" % (os.cpu_count() or 0, model, platform.release())


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = int(os.environ.get("BENCH_SECONDS", "60"))
    runs = int(os.environ.get("BENCH_RUNS", "3"))
    menu_seconds = min(30, seconds)
    sound_device = bool(glob.glob("/dev/snd/pcmC*D*p"))
    began = time.time()
    g = run_google_benchmarks(build, runs)
    t = terminal_bench.measure(build, runs, seconds, menu_seconds, 100000, log)
    offset_seconds = int(os.environ.get("BENCH_OFFSET_SECONDS", "30"))
    offsets = terminal_bench.measure_offsets(build, offset_seconds, [
        ("PulseAudio, idle", "pulseaudio", False), ("PulseAudio, every core busy", "pulseaudio", True),
        ("PipeWire, idle", "pipewire", False)], log)
    rows = terminal_rows(t, sound_device, menu_seconds) + offset_rows(offsets) + google_rows(g) + report_rows(g, build, runs) + \
        exchange_rows(g, build, runs) + sync_rows(build)
    summary = "Machine: %s. %d run(s) of each figure, median [min-max]; idle window %d s; took %.0f s." % (
        machine(), runs, seconds, time.time() - began)
    print()
    print(summary)
    print("Ratio: this program over the better peer (lower is better for every figure with peers).")
    print()
    print("\n".join(table_lines(rows)))
    if seconds < 60:
        print("\n" + QUICK_NOTE)
    report = os.environ.get("BENCH_REPORT", os.path.join(HERE, "..", "docs", "performance.md"))
    if report:
        write_report(report, summary, rows, seconds < 60)
        log("wrote " + os.path.normpath(report))


if __name__ == "__main__":
    main()
