#!/usr/bin/env bash
# The day's almanac as text: run as cron runs it (no TERM, no controlling terminal, standard input from
# /dev/null, standard output a pipe), compared whole with the expected text and with the clock screen of
# the same moment; the status line within 80 columns; bad dates; a file that fails to read; the real clock.
source "$(dirname "$0")/lib.sh"

faketime_lib=$(libfaketime) || fail "libfaketime is not installed (the package faketime; scripts/setup.sh installs it)"
OUT="$E2E_ROOT/out"
ERR="$E2E_ROOT/err"

# report DIR WHEN ARG...: WHEN is libfaketime's "@YYYY-MM-DD hh:mm:ss", or "" for the real clock. Sound
# would go to a WAV file, so that a sound opened at all leaves the file behind.
report() {
  local dir=$1 when=$2
  shift 2
  local faked=()
  [ -n "$when" ] && faked=("LD_PRELOAD=$faketime_lib" "FAKETIME=$when" DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1)
  rm -f "$E2E_ROOT/sound.wav"
  (cd "$dir" && setsid -w env -u TERM -u TMUX "${faked[@]}" "ALMANAC_SOUND=wav:$E2E_ROOT/sound.wav" \
    "$ALMANAC" "$@" </dev/null 2>"$ERR" | cat >"$OUT"; echo "${PIPESTATUS[0]}" >"$E2E_ROOT/status")
  STATUS=$(cat "$E2E_ROOT/status")
  [ ! -e "$E2E_ROOT/sound.wav" ] || fail "the report opened a sound output"
  if grep -q $'\e' "$OUT"; then fail "the report wrote escape sequences"; fi
}

expect_output() {
  [ "$(cat "$OUT")" = "$1" ] || fail "the report differs:"$'\n'"$(diff <(printf '%s\n' "$1") "$OUT")"
}

workdir day
put_file almanac.dat "LMy almanac" "12-25(Christmas)" "01-01(New Year's Day)"
put_file alrm.dat "01-01-2000" "E07:30:35Dentist"
put_file Jan.dat "B01011735 Paul Revere" "E010120007Only on a Saturday" "E010120002Only on a Monday"
# "Café" in code page 437, where é is byte 130.
printf '01-01-2000\r\nCaf\x82 at ten\r\nCall Ann\r\n*\r\n' >"$(dir_of)/notepad.dat"
report "$(dir_of)" "@2000-01-01 00:20:00" --today
[ "$STATUS" = 0 ] || fail "--today ended with status $STATUS: $(cat "$ERR")"
[ ! -s "$ERR" ] || fail "--today wrote to standard error: $(cat "$ERR")"
expect_output "Date:          Saturday Jan 1 2000
Day of year:   1
Days to go:    365
Moon's Age:    24.9 days
Moon's Place:  SCORPIO
Phase:         Waning Crescent 30%
               Moon Runs Low
Event:         (New Year's Day)
Notes:         Café at ten
               Call Ann
Alarm:         07:30 Dentist
History:       Born 1735 Paul Revere
                 In 2000 Only on a Saturday"
pass "--today with no terminal, into a pipe: the whole day, code page 437 as UTF-8"

# The clock screen of the same moment shows the same figures.
report_lines=$(cat "$OUT")
start_almanac day "FAKETIME=@2000-01-01 00:20:00"
wait_for "Any key for MENU."
collapse() { sed -E 's/ +/ /g; s/ $//'; }
for row in 10 11 12 13 14; do
  panel=$(row_text $row | cut -c46- | collapse)
  label=${panel%%:*}
  mine=$(grep -F "$label:" <<<"$report_lines" | collapse)
  [ "$mine" = "$panel" ] || fail "the panel reads \"$panel\", the report \"$mine\""
done
at 9 46 "Day of Week:  Saturday"
at 15 53 "Moon Runs Low"
at 18 32 "(New Year's Day)"
at 9 5 "Café at ten"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "the clock did not end cleanly"
pass "the report's figures are the clock screen's"

put_file almanac.dat "09-18(A long event with many words, far too long to stand whole on any status line)"
report "$(dir_of)" "@2024-09-18 08:00:00" --line --date 09-18-2024
[ "$STATUS" = 0 ] || fail "--line ended with status $STATUS"
expect_output "Wednesday Sep 18 2024  Full Harvest 94%  (A long event with many words, far too"
report "$(dir_of)" "@2024-09-18 08:00:00" --line
expect_output "Wednesday Sep 18 2024  Full Harvest 94%  (A long event with many words, far too"
report "$(dir_of)" "@2024-09-18 08:00:00" --line --date 09-19-2024
expect_output "Thursday Sep 19 2024  Waning Gibbous 87%"
pass "--line within 80 columns, the event cut at a word; --date with it"

report "$(dir_of)" "@2024-09-18 08:00:00" --line --date 2024-09-19
expect_output "Thursday Sep 19 2024  Waning Gibbous 87%"
# Each day as --date alone gives it, through the leap day.
days=""
for day in 2024-02-28 2024-02-29 2024-03-01; do
  report "$(dir_of)" "@2024-02-28 08:00:00" --line --date $day
  days+=$(cat "$OUT")$'\n'
done
report "$(dir_of)" "@2024-02-28 08:00:00" --line --days 3
expect_output "${days%$'\n'}"
grep -q "^Friday Mar 1 2024" "$OUT" || fail "--days 3 from Feb 28 2024 does not reach Mar 1: $(cat "$OUT")"
report "$(dir_of)" "@2024-09-18 08:00:00" --date 2024-12-31 --days 2
[ "$(grep -c "^Date:" "$OUT")" = 2 ] && grep -qx "Date:          Wednesday Jan 1 2025" "$OUT" ||
  fail "--date 2024-12-31 --days 2 printed: $(cat "$OUT")"
[ "$(grep -c "^$" "$OUT")" = 1 ] || fail "the days are not parted by one blank line"
pass "--date YYYY-MM-DD; --days N reports the N days from that day on"

for bad in 02-30-2024 02-29-2100 13-01-2024 2023-02-29 2024-2-29 1-5-1994 tomorrow; do
  report "$(dir_of)" "" --date "$bad"
  [ "$STATUS" = 2 ] || fail "--date $bad ended with status $STATUS"
  grep -qF "\"$bad\"" <(head -1 "$ERR") || fail "--date $bad: the error does not name the date: $(cat "$ERR")"
  [ "$(sed -n 2p "$ERR")" = "Try 'almanac --help'." ] && [ "$(wc -l <"$ERR")" = 2 ] ||
    fail "--date $bad: standard error: $(cat "$ERR")"
  [ ! -s "$OUT" ] || fail "--date $bad printed a report"
done
for words in "--today --date 01-01-2024" "--today --days 0" "--date" "--today --nonsense" \
  "--date 12-31-9999 --days 2"; do
  # shellcheck disable=SC2086
  report "$(dir_of)" "" $words
  [ "$STATUS" = 2 ] && [ ! -s "$OUT" ] && [ "$(sed -n 2p "$ERR")" = "Try 'almanac --help'." ] ||
    fail "\"$words\": status $STATUS, standard error: $(cat "$ERR")"
done
pass "dates not on the calendar and options that do not go together: one line on standard error, status 2"

# A file that fails part way (here one that reads with an I/O error): named, its part left out, the rest
# printed, status 0. Found through ALMANAC_DIR from another directory.
workdir faulty
put_file almanac.dat "03-01(First of March)"
ln -s /proc/self/mem "$(dir_of)/notepad.dat"
mkfifo "$(dir_of)/alrm.dat"
report "$E2E_ROOT" "@2024-03-01 10:00:00" --today
[ "$STATUS" = 0 ] || fail "without data files the report ended with status $STATUS"
grep -q "^Event:" "$OUT" && fail "the directory above the data files gave an event"
[ "$(cat "$ERR")" = "almanac: no data file (notepad.dat, almanac.dat, ...) in ." ] ||
  fail "a directory without data files: standard error: $(cat "$ERR")"
ALMANAC_DIR="$E2E_ROOT/no-such" report "$E2E_ROOT" "@2024-03-01 10:00:00" --line
[ "$STATUS" = 0 ] && [ -s "$OUT" ] || fail "a missing data directory: status $STATUS, output $(cat "$OUT")"
[ "$(cat "$ERR")" = "almanac: no data directory (No such file or directory)"$'\n'"  $E2E_ROOT/no-such" ] ||
  fail "a missing data directory: standard error: $(cat "$ERR")"
[ -e "$E2E_ROOT/no-such" ] && fail "the report created the data directory"
ALMANAC_DIR="$(dir_of)" report "$E2E_ROOT" "@2024-03-01 10:00:00" --today
[ "$STATUS" = 0 ] || fail "a file that fails to read made the status $STATUS"
[ "$(cat "$ERR")" = "almanac: notepad.dat: Input/output error" ] || fail "standard error: $(cat "$ERR")"
grep -qx "Event:         (First of March)" "$OUT" || fail "the event is missing: $(cat "$OUT")"
grep -q "^Notes:\|^Alarm:" "$OUT" && fail "parts of unreadable files were printed: $(cat "$OUT")"
pass "a read error is named on standard error and leaves its part out; a FIFO counts as missing; ALMANAC_DIR"

# The real clock: the date is the system's.
for attempt in 1 2; do
  before=$(date "+%A %b %-d %Y")
  report "$(dir_of)" "" --today
  after=$(date "+%A %b %-d %Y")
  [ "$before" = "$after" ] && break
done
day_line=$(head -1 "$OUT")
[ "$day_line" = "Date:          $before" ] || fail "on the real clock the report begins \"$day_line\", not the date $before"
[ "$STATUS" = 0 ] || fail "--today on the real clock ended with status $STATUS"
pass "--today on the real clock reports the system's date"
