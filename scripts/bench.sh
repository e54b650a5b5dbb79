#!/usr/bin/env bash
# Runs every benchmark in bench/ and prints one table beside the peer programs tty-clock and
# calcurse, which it installs from Debian's packages when they are missing.
#   usage: scripts/bench.sh [BUILD_DIR]
#   BENCH_SECONDS=60  idle window of each run (menu and dialogue: at most 30 s)
#   BENCH_RUNS=3      runs of every figure; the table shows their median and spread
# The full run takes about four and a half minutes; BENCH_SECONDS=10 BENCH_RUNS=1 about forty seconds.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)

peers=(tty-clock calcurse tmux)
missing=()
for p in "${peers[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bench: installing ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 || { apt-get update -qq && apt-get install -y -qq "${missing[@]}"; }
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  else
    echo "bench: cannot install ${missing[*]}; the peers' columns stay empty" >&2
  fi
fi

[ -x "$build/almanac" ] || { echo "bench: $build/almanac is not built (make build)" >&2; exit 1; }
exec python3 "$here/bench/run_bench.py" "$build"
