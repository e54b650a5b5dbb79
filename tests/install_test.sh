#!/usr/bin/env bash
# `make install` into a temporary DESTDIR: the programs run from there in another directory with no terminal
# and answer --version with the version of debian/changelog, the manual pages format without a warning, and
# `make uninstall` takes everything away again.
#   usage: tests/install_test.sh BUILD_DIR
set -u
build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/almanac-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL [install]: $*" >&2; exit 1; }
pass() { echo "ok - $*"; }

dest="$root/dest"
prefix=/usr/local
make -s -C "$source_dir" install BUILD="$build" DESTDIR="$dest" PREFIX="$prefix" >"$root/install.log" 2>&1 ||
  fail "make install: $(tail -5 "$root/install.log")"
installed=(bin/almanac bin/almanac-history libexec/almanac/almanac-calendar share/man/man1/almanac.1
           share/man/man1/almanac-history.1 share/doc/almanac/README.md share/doc/almanac/docs/behaviour.md share/doc/almanac/docs/calendars.md
           share/doc/almanac/docs/sync.md)
for file in "${installed[@]}"; do
  [ -f "$dest$prefix/$file" ] || fail "$prefix/$file was not installed"
done
[ -e "$dest$prefix/bin/almanac-calendar" ] && fail "almanac-calendar was installed on the PATH"
pass "make install puts the programs, the manual pages, the README and its docs under DESTDIR"

# The clock loads none of what the calendar commands need; those libraries are the calendar program's.
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
calendar_libraries='^lib(curl|ical|xml2)'
clock_needs=$(needed "$dest$prefix/bin/almanac") || fail "readelf -d almanac: status $?"
grep -E "$calendar_libraries" <<<"$clock_needs" && fail "almanac needs a library of the calendar commands"
grep -qE "$calendar_libraries" <<<"$(needed "$dest$prefix/libexec/almanac/almanac-calendar")" ||
  fail "almanac-calendar needs none of libcurl, libical and libxml2: is readelf's answer read right?"
pass "almanac needs none of libcurl, libical and libxml2; almanac-calendar does"

want=$(cd "$source_dir/debian" && dpkg-parsechangelog -l changelog -S Version) || fail "cannot read debian/changelog"
mkdir "$root/elsewhere"
cd "$root/elsewhere"
for program in almanac almanac-history; do
  for option in --version -V; do
    got=$("$dest$prefix/bin/$program" $option </dev/null 2>&1) || fail "$program $option: status $?"
    [ "$got" = "$program $want" ] || fail "$program $option printed \"$got\", the changelog says $want"
  done
done
help=$("$dest$prefix/bin/almanac" --help </dev/null 2>"$root/help.err") || fail "almanac --help: status $?"
[ -s "$root/help.err" ] && fail "almanac --help wrote to stderr: $(cat "$root/help.err")"
for word in "NC" "NT" "ADD" "ALMANAC_SOUND" "ALMANAC_COLOURS" "ALMANAC_ALARM_COMMAND" "notepad.dat" "man almanac"; do
  grep -qF -- "$word" <<<"$help" || fail "almanac --help does not mention $word"
done
for program in almanac almanac-history; do
  wide=$("$dest$prefix/bin/$program" --help </dev/null 2>&1 | awk 'length($0) > 80')
  [ -z "$wide" ] || fail "$program --help wraps in an 80-column terminal: $wide"
done
# A command line it does not understand gets one line of reason and where to look, status 2.
for words in "" "--bogus $root/months" "--force"; do
  "$dest$prefix/bin/almanac-history" $words </dev/null >"$root/history.out" 2>"$root/history.err"
  status=$?
  [ "$status" = 2 ] && [ ! -s "$root/history.out" ] && [ "$(wc -l <"$root/history.err")" = 2 ] &&
    [ "$(tail -n 1 "$root/history.err")" = "Try 'almanac-history --help'." ] ||
    fail "almanac-history $words: status $status, said: $(cat "$root/history.out" "$root/history.err")"
done
# A report that cannot be written is no success, though the month files are.
printf '01/03\tA day in January\n' >"$root/calendar.test"
"$dest$prefix/bin/almanac-history" "$root/months" "$root/calendar.test" >/dev/full 2>"$root/history.err" &&
  fail "almanac-history with its report going to a full disk ended with status 0"
[ "$(cat "$root/history.err")" = "almanac-history: standard output: No space left on device" ] ||
  fail "almanac-history with its report going to a full disk said: $(cat "$root/history.err")"
[ -s "$root/months/Jan.dat" ] || fail "almanac-history wrote no Jan.dat"
# Month files that do not fit under a file size limit, as on a full disk: the reason, not a signal.
# Its words go through a pipe, which the limit does not touch.
said=$( (ulimit -f 0 && exec "$dest$prefix/bin/almanac-history" "$root/no-room" "$root/calendar.test") 2>&1)
status=$?
[ "$status" = 1 ] && [ "$said" = "almanac-history: cannot write $root/no-room/Jan.dat: File too large" ] ||
  fail "almanac-history under a file size limit: status $status, said: $said"
[ -z "$(ls -A "$root/no-room")" ] || fail "almanac-history under a file size limit left: $(ls -A "$root/no-room")"
mkdir "$root/data"
printf '01-03-2027\r\nA note\r\n*\r\n' >"$root/data/notepad.dat"
ALMANAC_DIR="$root/data" "$dest$prefix/bin/almanac" --export "$root/notes.ics" </dev/null 2>"$root/export.err" ||
  fail "almanac --export: status $?: $(cat "$root/export.err")"
grep -q "^SUMMARY:A note" "$root/notes.ics" || fail "almanac --export wrote no note: $(head -c 300 "$root/notes.ics")"
for options in "--help" "--version" "--today" "--line" "--date 2027-01-03 --days 2" "--export" "--export -" \
  "--import $root/notes.ics"; do
  ALMANAC_DIR="$root/data" "$dest$prefix/bin/almanac" $options </dev/null >/dev/full 2>"$root/full.err" &&
    fail "almanac $options with standard output on a full disk ended with status 0"
  [ "$(cat "$root/full.err")" = "almanac: standard output: No space left on device" ] ||
    fail "almanac $options with standard output on a full disk said: $(cat "$root/full.err")"
done
[ -z "$(ls -A "$root/elsewhere")" ] || fail "--help or --version left files in the current directory"
# Without its calendar program the clock's program says so in one line, and fails.
mv "$dest$prefix/libexec/almanac/almanac-calendar" "$root/almanac-calendar"
ALMANAC_DIR="$root/data" "$dest$prefix/bin/almanac" --export - </dev/null >"$root/export.out" 2>"$root/export.err"
status=$?
mv "$root/almanac-calendar" "$dest$prefix/libexec/almanac/almanac-calendar"
[ "$status" = 1 ] && [ ! -s "$root/export.out" ] && [ "$(wc -l <"$root/export.err")" = 1 ] &&
  grep -q "^almanac: almanac-calendar, .* is in none of " "$root/export.err" ||
  fail "almanac --export without almanac-calendar: status $status, said: $(cat "$root/export.out" "$root/export.err")"
pass "the installed programs answer --version ($want) and --help without a terminal"

for page in almanac almanac-history; do
  file="$dest$prefix/share/man/man1/$page.1"
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$root/man.err") || fail "man -l $page.1: status $?"
  [ -s "$root/man.err" ] && fail "man --warnings -l $page.1: $(cat "$root/man.err")"
  grep -q "^ALMANAC" <<<"$text" || fail "$page.1 has no heading"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section section"
  done
  grep -qF "$want" <<<"$text" || fail "$page.1 does not carry the version $want"
  wide=$(LC_ALL=C MANWIDTH=80 man -l "$file" | awk 'length($0) > 80')
  [ -z "$wide" ] || fail "$page.1 wraps in an 80-column terminal: $wide"
  for doc in $(grep -o '/[^ ]*docs/[a-z]*\.md' "$file"); do
    [ -f "$dest$doc" ] || fail "$page.1 points to $doc, which was not installed"
  done
  if command -v mandoc >/dev/null; then
    lint=$(mandoc -T lint -W warning "$file" 2>&1) || fail "mandoc -T lint $page.1: $lint"
  fi
done
text=$(MANWIDTH=80 man -l "$dest$prefix/share/man/man1/almanac.1")
for section in "COMMAND TAIL" KEYS ENVIRONMENT FILES; do
  grep -q "^$section" <<<"$text" || fail "almanac.1 has no $section section"
done
pass "the manual pages format cleanly and carry the version"

make -s -C "$source_dir" uninstall BUILD="$build" DESTDIR="$dest" PREFIX="$prefix" >"$root/uninstall.log" 2>&1 ||
  fail "make uninstall: $(tail -5 "$root/uninstall.log")"
left=$(cd "$dest" && find . -type f)
[ -z "$left" ] || fail "make uninstall left $left"
for own in "share/doc/almanac" "libexec/almanac"; do
  [ ! -e "$dest$prefix/$own" ] || fail "make uninstall left the directory $prefix/$own"
done
pass "make uninstall removes every installed file"
