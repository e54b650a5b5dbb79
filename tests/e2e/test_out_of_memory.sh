#!/usr/bin/env bash
# Memory that runs out, under `ulimit -v`: every mode ends with one line, "stopped by an error", and
# status 1, the terminal given back; the day's report holds a screen's worth of notes, however many the
# file has, so that it does not run out at all.
source "$(dirname "$0")/lib.sh"

# What the program needs to start (its libraries' address space), found in steps of 10 MB, and 40 MB
# more: enough for everything the program keeps, far less than what the files below would cost whole.
base=10000
until (ulimit -v $base && "$ALMANAC" --version >/dev/null 2>&1); do
  base=$((base + 10000))
  [ $base -le 2000000 ] || fail "the program does not start even in 2 GB"
done
limit=$((base + 40000))
OUT="$E2E_ROOT/out" ERR="$E2E_ROOT/err"
stopped="stopped by an error: out of memory"

# Two million notes for one day: 64 MB as strings, but six on the disk.
workdir notes
python3 - "$(dir_of)/notepad.dat" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"03-01-2024\r\n" + b"A note\r\n" * 2_000_000 + b"*\r\n")
PY
# libfaketime preloaded itself: the faketime command keeps a semaphore named after its pid in /dev/shm,
# which one that was killed leaves behind for a later one of the same pid to fail on.
faketime_lib=$(libfaketime) || fail "libfaketime is not installed (the package faketime; scripts/setup.sh installs it)"
(cd "$(dir_of)" && ulimit -v $limit && LD_PRELOAD=$faketime_lib FAKETIME="@2024-03-01 10:00:00" DONT_FAKE_MONOTONIC=1 \
  FAKETIME_NO_CACHE=1 "$ALMANAC" --today >"$OUT" 2>"$ERR")
status=$?
[ "$status" = 0 ] || fail "--today with two million notes: status $status: $(head -c 300 "$ERR")"
[ "$(grep -c "A note" "$OUT")" = 7 ] || fail "--today printed $(grep -c "A note" "$OUT") notes, not the pane's 7"
grep -qx " *(1999993 more notes)" "$OUT" || fail "the notes left out are not counted: $(tail -3 "$OUT")"
pass "--today with two million notes under a memory limit: seven notes and a count of the rest"

# The clock itself keeps every note of the day, so there memory runs out.
start_almanac notes MEMORY_KB=$limit "FAKETIME=@2024-03-01 10:00:00"
[ "$(wait_exit 30)" = 1 ] || fail "the clock out of memory: status $(wait_exit)"
wait_for "almanac: $stopped"
expect_cooked_modes
pass "the clock out of memory: one line, status 1, the terminal given back"

# A settings line of 60 MB.
mkdir -p "$XDG_CONFIG_HOME/almanac"
python3 -c "import sys; open(sys.argv[1], 'wb').write(b'ALMANAC_SOUND=' + b'n' * 60_000_000 + b'\n')" \
  "$XDG_CONFIG_HOME/almanac/settings"
for words in "--today" "ADD" ""; do
  # shellcheck disable=SC2086
  (cd "$(dir_of)" && ulimit -v $limit && "$ALMANAC" $words >"$OUT" 2>"$ERR" </dev/null)
  status=$?
  [ "$status" = 1 ] || fail "a 60 MB settings line, \"$words\": status $status"
  [ "$(cat "$ERR")" = "almanac: $stopped" ] || fail "a 60 MB settings line, \"$words\": $(head -c 300 "$ERR")"
done
rm "$XDG_CONFIG_HOME/almanac/settings"
pass "a 60 MB settings line under a memory limit: one line for every mode, status 1"

# The history importer with a calendar file of 1,200,000 entries.
python3 - "$E2E_ROOT/calendar" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(1_200_000):
        f.write("01/%02d\tEvent number %d of a long list\n" % (i % 28 + 1, i))
PY
importer="$(dirname "$ALMANAC")/almanac-history"
(ulimit -v $limit && "$importer" "$E2E_ROOT/months" "$E2E_ROOT/calendar" >"$OUT" 2>"$ERR")
status=$?
[ "$status" = 1 ] || fail "the importer out of memory: status $status"
[ "$(cat "$ERR")" = "almanac-history: $stopped" ] || fail "the importer out of memory: $(head -c 300 "$ERR")"
[ -e "$E2E_ROOT/months/Jan.dat" ] && fail "the importer out of memory left a month file"
pass "the history importer out of memory: one line, status 1, no month file"
