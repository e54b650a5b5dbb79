#!/usr/bin/env bash
# The layer check passes on the tree as it is, and refuses each kind of wrong include planted in a copy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/scripts/check-layers.py"
python3 "$check" "$root"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
# file to plant in | include planted | words the refusal must carry
while IFS='|' read -r file include expected; do
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  cp -r "$root/src" "$root/tests" "$root/bench" "$scratch/tree/"
  sed -i "0,/^#include/s|^#include|#include \"$include\"\n#include|" "$scratch/tree/$file"
  if out=$(python3 "$check" "$scratch/tree" 2>&1); then
    echo "not refused: $include in $file"; failed=1
  elif ! grep -q -- "$expected" <<<"$out"; then
    echo "refused without naming the fault ($expected): $include in $file: $out"; failed=1
  fi
done <<'CASES'
src/state/data_files.cpp|screen/frame.h|state/ may use only
src/dialogue/shadowed_box.cpp|screen/frame.h|dialogue/ may use only
src/almanac/history.cpp|dialogue/shadowed_box.h|almanac/ may use only
src/platform/console.cpp|state/program_state.h|platform/ may use only
src/screen/panel.cpp|host/terminal/terminal.h|host/ is for main.cpp
src/app/dispatcher.cpp|host/directory_files.h|host/ is for main.cpp
src/host/terminal/key_decoder.cpp|host/sound/synth.h|never include each other
src/host/system_shell.cpp|menu/main_menu.h|host/ may use only
CASES
exit $failed
