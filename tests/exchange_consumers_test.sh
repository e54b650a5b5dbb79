#!/usr/bin/env bash
# What `almanac --export` writes, handed to the programs users have: calcurse imports it with nothing
# skipped, a Radicale server (on 127.0.0.1 at a free port, in a temporary directory, stopped by its pid)
# accepts each event by PUT, and what the server gives back imports into an empty data directory as the
# same notes and events. Then the import's report, its status and a second import that adds nothing.
#   usage: tests/exchange_consumers_test.sh path/to/almanac
set -u
almanac=$(realpath "${1:?usage: exchange_consumers_test.sh path/to/almanac}")
root=$(mktemp -d "${TMPDIR:-/tmp}/almanac-exchange.XXXXXX")
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL [exchange]: $*" >&2; exit 1; }
pass() { echo "ok - $*"; }
for tool in calcurse radicale curl python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
for var in $(compgen -e); do case $var in ALMANAC_*) unset "$var" ;; esac; done
export XDG_CONFIG_HOME="$root/.config" TZ=Europe/Berlin LC_ALL=C.UTF-8

data="$root/data"
mkdir "$data"
# Code page 437 bytes: 0x82 e acute, 0xe1 sharp s, 0xcd a double box line.
printf '%s\r\n' "01-12-2027" "Dentist, 8:30; bring card" 'C:\NOTES\TEETH.TXT' "*" \
  "Deleted 01-02-2027" "Old and gone" "*" \
  "01-12-2027" "Caf$(printf '\x82') with Ann" "Stra$(printf '\xe1')e $(printf '\xcd\xcd\xcd')" "" "*" \
  "02-29-2028" "*" \
  "03-01-2027" "A line long enough to need folding in the calendar file, well past seventy-five octets" "*" \
  >"$data/notepad.dat"
printf '%s\r\n' "LMy almanac" "PORT=COM2:" "12-25(Christmas)" "02-29(Leap day)" "07-04Independence Day" \
  "01-06 (Epiphany)" "Lunch at noon" >"$data/almanac.dat"
printf '%s\r\n' "12-24-2027" "E07:30:35Dentist" >"$data/alrm.dat"
notes=4 events=4

ALMANAC_DIR="$data" "$almanac" --export "$root/out.ics" 2>"$root/export.err" || fail "--export: status $?: $(cat "$root/export.err")"
[ -s "$root/export.err" ] && fail "--export said: $(cat "$root/export.err")"
components=$(grep -c '^BEGIN:VEVENT' "$root/out.ics")
[ "$components" -eq $((notes + events + 1)) ] || fail "--export wrote $components events, not $((notes + events + 1))"
ALMANAC_DIR="$data" "$almanac" --export >"$root/stdout.ics" || fail "--export to standard output: status $?"
diff <(grep -v '^DTSTAMP' "$root/out.ics") <(grep -v '^DTSTAMP' "$root/stdout.ics") >/dev/null ||
  fail "--export - writes another calendar than --export FILE"
pass "--export writes one event for each live note, each yearly event and the alarm"

mkdir "$root/odd"
printf '%s\r\n' "1-5-1994" "Typed by hand" "*" "01-05-2027" "Kept" "*" >"$root/odd/notepad.dat"
ALMANAC_DIR="$root/odd" "$almanac" --export "$root/odd.ics" 2>"$root/odd.err"
status=$?
[ "$status" -eq 1 ] || fail "an export that left a note out ended with status $status"
grep -q '"1-5-1994" are left out' "$root/odd.err" || fail "the note left out was not named: $(cat "$root/odd.err")"
[ "$(grep -c '^BEGIN:VEVENT' "$root/odd.ics")" -eq 1 ] || fail "the other note was not exported"
rm "$root/odd/notepad.dat"
mkfifo "$root/odd/notepad.dat"
ALMANAC_DIR="$root/odd" timeout 10 "$almanac" --export "$root/none.ics" 2>"$root/none.err"
status=$?
[ "$status" -eq 1 ] && [ ! -e "$root/none.ics" ] ||
  fail "an unreadable notepad.dat gave status $status and $(ls "$root" | grep -c none.ics) files: $(cat "$root/none.err")"
grep -q "nothing exported" "$root/none.err" || fail "$(cat "$root/none.err")"
ALMANAC_DIR="$root/no such directory" "$almanac" --export "$root/none.ics" 2>"$root/none.err"
status=$?
[ "$status" -eq 1 ] && [ ! -e "$root/no such directory" ] && [ ! -e "$root/none.ics" ] ||
  fail "an export from a missing data directory gave status $status: $(cat "$root/none.err")"
pass "a note that is not dated as a date is named and left out; an unreadable notepad.dat or a missing data directory exports nothing"

mkdir "$root/calcurse"
report=$(calcurse -D "$root/calcurse" -i "$root/out.ics" 2>&1) || fail "calcurse -i: status $?: $report"
echo "$report" | grep -aq "1 app / $((notes + events)) events / 0 todos / 0 skipped" ||
  fail "calcurse -i did not take every event: $report"
grep -q '{1Y} Leap day' "$root/calcurse/apts" || fail "calcurse holds no yearly leap day: $(cat "$root/calcurse/apts")"
pass "calcurse -i imports the export with nothing skipped"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
radicale --storage-filesystem-folder="$root/radicale" --server-hosts="127.0.0.1:$port" --auth-type=none \
  --logging-level=warning >"$root/radicale.log" 2>&1 &
server_pid=$!
collection="http://127.0.0.1:$port/user/calendar/"
for _ in $(seq 100); do
  curl -s -o /dev/null -u user:x "$collection" && break
  kill -0 "$server_pid" 2>/dev/null || fail "radicale did not start: $(cat "$root/radicale.log")"
  sleep 0.1
done
status=$(curl -s -o /dev/null -w '%{http_code}' -u user:x -X MKCALENDAR "$collection")
[ "$status" = 201 ] || fail "MKCALENDAR answered $status"
# Each event in a calendar of its own, as a calendar server keeps them: the file's head, one event, its end.
python3 - "$root/out.ics" "$root/one" <<'EOF'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
head, rest = text.split("BEGIN:VEVENT\r\n", 1)
events = ("BEGIN:VEVENT\r\n" + rest).rsplit("END:VCALENDAR\r\n", 1)[0].split("END:VEVENT\r\n")[:-1]
for i, event in enumerate(events):
    with open(f"{sys.argv[2]}{i}.ics", "wb") as out:
        out.write((head + event + "END:VEVENT\r\nEND:VCALENDAR\r\n").encode("utf-8"))
EOF
put=0
for file in "$root"/one*.ics; do
  uid=$(grep -m1 '^UID:' "$file" | tr -d '\r' | cut -c5-)
  status=$(curl -s -o "$root/answer" -w '%{http_code}' -u user:x -X PUT -H 'Content-Type: text/calendar; charset=utf-8' \
    -H 'If-None-Match: *' --data-binary @"$file" "$collection$uid.ics")
  [ "$status" = 201 ] || fail "PUT of $uid answered $status: $(cat "$root/answer"; tail -3 "$root/radicale.log")"
  put=$((put + 1))
done
[ "$put" -eq "$components" ] || fail "$put events put, not $components"
pass "Radicale accepts each exported event by PUT"

curl -s -f -u user:x "$collection" -o "$root/server.ics" || fail "GET of the collection failed"
mkdir "$root/back"
ALMANAC_DIR="$root/back" "$almanac" --import "$root/server.ics" >"$root/import.out" 2>"$root/import.err" ||
  fail "--import of the server's calendar: status $?: $(cat "$root/import.out" "$root/import.err")"
grep -qx "$root/server.ics: $notes notes and $events events added, 0 already present, 0 skipped" "$root/import.out" ||
  fail "--import said: $(cat "$root/import.out")"
grep -q "left out: it is the almanac's alarm" "$root/import.err" || fail "the alarm was not named: $(cat "$root/import.err")"
live_notes() { python3 - "$1" <<'EOF'
import sys
blocks, block = [], None
for line in open(sys.argv[1], "rb").read().split(b"\r\n")[:-1]:
    if block is None:
        if line != b"*":
            block = [line]
    elif line == b"*":
        if not block[0].startswith(b"Deleted "):
            blocks.append(b"|".join(block))
        block = None
    else:
        block.append(line)
sys.stdout.buffer.write(b"\n".join(sorted(blocks)) + b"\n")
EOF
}
[ "$(live_notes "$data/notepad.dat")" = "$(live_notes "$root/back/notepad.dat")" ] ||
  fail "the notes came back otherwise: $(live_notes "$root/back/notepad.dat")"
[ "$(printf '%s\r\n' "12-25(Christmas)" "02-29(Leap day)" "07-04Independence Day" "01-06 (Epiphany)" | sort)" = \
  "$(sort "$root/back/almanac.dat")" ] ||
  fail "the events came back otherwise: $(cat "$root/back/almanac.dat")"
pass "what the server gives back imports into an empty directory as the same notes and events"

before=$(cat "$root/back/notepad.dat" "$root/back/almanac.dat" | md5sum)
ALMANAC_DIR="$root/back" "$almanac" --import "$root/out.ics" >"$root/again.out" 2>/dev/null || fail "a second --import: status $?"
grep -qx "$root/out.ics: 0 notes and 0 events added, $((notes + events)) already present, 0 skipped" "$root/again.out" ||
  fail "a second --import said: $(cat "$root/again.out")"
[ "$(cat "$root/back/notepad.dat" "$root/back/almanac.dat" | md5sum)" = "$before" ] || fail "a second --import changed the files"
ALMANAC_DIR="$root/back" "$almanac" --import - <"$root/out.ics" >"$root/stdin.out" 2>/dev/null || fail "--import -: status $?"
grep -qx "standard input: 0 notes and 0 events added, $((notes + events)) already present, 0 skipped" "$root/stdin.out" ||
  fail "--import - said: $(cat "$root/stdin.out")"
pass "importing the same file again changes nothing, from standard input too"

# Another program holds notepad.dat locked for longer than a writer waits: the notes are not added,
# and the events of the same file are.
printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 BEGIN:VEVENT UID:n@test DTSTAMP:20270101T000000Z SUMMARY:Locked \
  'DTSTART;VALUE=DATE:20270105' END:VEVENT BEGIN:VEVENT UID:e@test DTSTAMP:20270101T000000Z SUMMARY:Yearly \
  'DTSTART;VALUE=DATE:20000105' RRULE:FREQ=YEARLY END:VEVENT END:VCALENDAR >"$root/both.ics"
flock "$root/back/notepad.dat" sleep 8 &
holder=$!
sleep 0.5
ALMANAC_DIR="$root/back" "$almanac" --import "$root/both.ics" >"$root/locked.out" 2>"$root/locked.err"
status=$?
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
[ "$status" -eq 1 ] || fail "an import that could not add its notes ended with status $status"
grep -q "NOTEPAD.DAT is in use by another program; no note was added." "$root/locked.err" ||
  fail "the held lock was not named: $(cat "$root/locked.err")"
grep -q "0 notes and 1 event added, 0 already present, 0 skipped, 1 not written" "$root/locked.out" ||
  fail "$(cat "$root/locked.out")"
grep -q "Locked" "$root/back/notepad.dat" && fail "a note went into the locked notepad.dat"
pass "a notepad.dat that another program holds gets none of the notes, and says so"

printf '%s\r\n' BEGIN:VCALENDAR VERSION:2.0 BEGIN:VEVENT UID:w@test DTSTAMP:20270101T000000Z SUMMARY:Weekly \
  DTSTART:20270104T100000 RRULE:FREQ=WEEKLY END:VEVENT END:VCALENDAR >"$root/weekly.ics"
printf 'BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Cut\r\n' >"$root/cut.ics"
: >"$root/empty.ics"
ALMANAC_DIR="$root/back" "$almanac" --import "$root/weekly.ics" "$root/cut.ics" "$root/empty.ics" "$root/missing.ics" \
  >"$root/mixed.out" 2>"$root/mixed.err"
status=$?
[ "$status" -eq 1 ] || fail "an import with skips and failed files ended with status $status"
[ "$(wc -l <"$root/mixed.out")" -eq 4 ] || fail "not one line per file: $(cat "$root/mixed.out")"
grep -q '"Weekly" skipped: it repeats by the rule FREQ=WEEKLY' "$root/mixed.err" || fail "no reason for the skip: $(cat "$root/mixed.err")"
grep -q "cut.ics: nothing imported: it ends before END:VCALENDAR" "$root/mixed.out" || fail "$(cat "$root/mixed.out")"
grep -q "missing.ics: nothing imported: it cannot be read (No such file or directory)" "$root/mixed.out" ||
  fail "$(cat "$root/mixed.out")"
"$almanac" --import >/dev/null 2>&1
[ $? -eq 2 ] || fail "--import without a file is no usage error"
pass "one report line per file, the reasons on standard error, status 1 for a skip and 2 for bad usage"
