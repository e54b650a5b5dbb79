#!/usr/bin/env bash
# Runs every benchmark in bench/ and prints one table beside the peer programs tty-clock and
# calcurse, which it installs from Debian's packages when they are missing; the table, dated and with
# the machine named, also replaces docs/performance.md.
#   usage: scripts/bench.sh [BUILD_DIR]
#   BENCH_SECONDS=60  idle window of each run (menu and dialogue: at most 30 s)
#   BENCH_RUNS=3      runs of every figure; the table shows their median and spread
#   BENCH_REPORT=docs/performance.md  where the dated table goes ("" for nowhere)
#   BENCH_OFFSET_SECONDS=30  ticks recorded for each tick-offset figure (PulseAudio idle and busy, PipeWire)
# The full run takes about a quarter of an hour, most of it the sound benchmarks; BENCH_SECONDS=10
# BENCH_RUNS=1 BENCH_OFFSET_SECONDS=10 makes a quick one.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)

"$here/scripts/install-packages.sh" tty-clock calcurse tmux ||
  echo "bench: the peers' columns stay empty where they are missing" >&2
"$here/scripts/install-packages.sh" stress-ng ||
  echo "bench: the tick offset with every core busy stays empty without stress-ng" >&2

[ -x "$build/almanac" ] || { echo "bench: $build/almanac is not built (make build)" >&2; exit 1; }
exec python3 "$here/bench/run_bench.py" "$build"
