# Helpers of the calendar sync journeys: a real calendar server (Radicale) on 127.0.0.1 at a free port,
# with htpasswd users and its storage in the journey's temporary root, started and stopped by its pid;
# curl as the phone; each data directory a machine with a state folder of its own.
# Source after lib.sh.

RADICALE_PID=""
RADICALE_URL=""
RADICALE_SCHEME=http
CALDAV_USER=alice
CALDAV_PASSWORD=s3cret-pw

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_radicale [tls]: with tls, over https with a self-signed certificate for 127.0.0.1 ($E2E_ROOT/server.pem).
start_radicale() {
  command -v radicale >/dev/null || fail "radicale is not installed (scripts/setup.sh installs it)"
  local dir="$E2E_ROOT/radicale" port ssl=False
  rm -rf "$dir"
  mkdir -p "$dir/storage"
  printf '%s:%s\n' "$CALDAV_USER" "$CALDAV_PASSWORD" >"$dir/users"
  RADICALE_SCHEME=http
  if [ "${1:-}" = tls ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
      -keyout "$dir/key.pem" -out "$E2E_ROOT/server.pem" 2>/dev/null || fail "openssl made no certificate"
    ssl=True
    RADICALE_SCHEME=https
  fi
  port=$(free_port)
  cat >"$dir/config" <<CONFIG
[server]
hosts = 127.0.0.1:$port
ssl = $ssl
certificate = $E2E_ROOT/server.pem
key = $dir/key.pem
[auth]
type = htpasswd
htpasswd_filename = $dir/users
htpasswd_encryption = plain
[storage]
filesystem_folder = $dir/storage
[logging]
level = warning
CONFIG
  radicale --config "$dir/config" >"$dir/log" 2>&1 &
  RADICALE_PID=$!
  E2E_HELPERS+=("$RADICALE_PID")
  RADICALE_URL="$RADICALE_SCHEME://127.0.0.1:$port/$CALDAV_USER/calendar/"
  local i
  for i in $(seq 100); do
    phone_curl -o /dev/null "$RADICALE_SCHEME://127.0.0.1:$port/" && break
    kill -0 "$RADICALE_PID" 2>/dev/null || fail "radicale ended: $(cat "$dir/log")"
    sleep 0.1
  done
  [ "$(phone_curl -o /dev/null -w '%{http_code}' -X MKCOL -H 'Content-Type: application/xml' --data \
    '<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop><D:resourcetype><D:collection/><C:calendar/></D:resourcetype></D:prop></D:set></D:mkcol>' \
    "$RADICALE_URL")" = 201 ] || fail "no calendar collection could be made at $RADICALE_URL"
}

stop_radicale() {
  [ -n "$RADICALE_PID" ] || return 0
  kill "$RADICALE_PID" 2>/dev/null
  local i
  for i in $(seq 50); do kill -0 "$RADICALE_PID" 2>/dev/null || break; sleep 0.1; done
  RADICALE_PID=""
}

phone_curl() { curl -s -u "$CALDAV_USER:$CALDAV_PASSWORD" --cacert "$E2E_ROOT/server.pem" "$@" 2>/dev/null; }

# The phone's calendar object of an all-day event: phone_event UID YYYYMMDD SUMMARY [RRULE]
phone_event() {
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//calendar//EN\r\nBEGIN:VEVENT\r\nUID:%s\r\nDTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:%s\r\nSUMMARY:%s\r\n%sEND:VEVENT\r\nEND:VCALENDAR\r\n' \
    "$1" "$2" "$3" "${4:+$4$'\r\n'}"
}

# phone_put NAME OBJECT: a new item NAME (.ics) of the collection.
phone_put() {
  [ "$(printf '%s' "$2" | phone_curl -o /dev/null -w '%{http_code}' -X PUT -H 'If-None-Match: *' \
    -H 'Content-Type: text/calendar' --data-binary @- "$RADICALE_URL$1")" = 201 ] || fail "the phone could not create $1"
}

etag_of() { phone_curl -I "$RADICALE_URL$1" | tr -d '\r' | sed -n 's/^[Ee][Tt][Aa][Gg]: //p'; }

# phone_edit NAME OBJECT: replaces the item, If-Match its ETag.
phone_edit() {
  local etag
  etag=$(etag_of "$1")
  [ -n "$etag" ] || fail "the phone found no $1 to edit"
  [[ "$(printf '%s' "$2" | phone_curl -o /dev/null -w '%{http_code}' -X PUT -H "If-Match: $etag" \
    -H 'Content-Type: text/calendar' --data-binary @- "$RADICALE_URL$1")" = 20? ]] || fail "the phone could not edit $1"
}

phone_delete() {
  local etag
  etag=$(etag_of "$1")
  [[ "$(phone_curl -o /dev/null -w '%{http_code}' -X DELETE -H "If-Match: $etag" "$RADICALE_URL$1")" = 20? ]] ||
    fail "the phone could not delete $1"
}

# The summaries of every item the server holds, sorted, one a line.
server_summaries() {
  python3 - "$E2E_ROOT/radicale/storage/collection-root/$CALDAV_USER/calendar" <<'PY'
import pathlib, sys
found = []
for item in pathlib.Path(sys.argv[1]).glob("*.ics"):
    text = item.read_text().replace("\r\n ", "").replace("\n ", "")
    found += [line[8:].strip() for line in text.splitlines() if line.startswith("SUMMARY:")]
print("\n".join(sorted(found)))
PY
}
server_count() { server_summaries | grep -c . ; }

# sync_exec NAME [VAR=VALUE ...] [-- ARG ...]: the shell becomes `almanac --sync ARG...` for the data directory
# NAME, with its own state; run in the background, its pid is the sync's own, for a kill.
sync_exec() {
  local name=$1 settings=() arguments=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  arguments=("$@")
  mkdir -p "$E2E_ROOT/$name"
  exec env ALMANAC_DIR="$E2E_ROOT/$name" XDG_STATE_HOME="$E2E_ROOT/$name.state" ALMANAC_CALDAV_URL="$RADICALE_URL" \
    ALMANAC_CALDAV_USER="$CALDAV_USER" ALMANAC_CALDAV_PASSWORD_COMMAND="printf $CALDAV_PASSWORD" \
    ALMANAC_CALDAV_CA="$E2E_ROOT/server.pem" "${settings[@]}" "$ALMANAC" --sync "${arguments[@]}"
}

# sync_machine NAME [VAR=VALUE ...] [-- ARG ...]: sync_exec to its end; standard output in $E2E_ROOT/NAME.out,
# standard error in $E2E_ROOT/NAME.err; prints the status.
sync_machine() {
  (sync_exec "$@") >"$E2E_ROOT/$1.out" 2>"$E2E_ROOT/$1.err" </dev/null
  echo $?
}

# killed_syncs NAME MS: three syncs of NAME killed after up to MS milliseconds (more, now and then), then one
# that runs to its end.
killed_syncs() {
  local name=$1 most=$2 round pid
  for round in 1 2 3; do
    sync_exec "$name" >/dev/null 2>&1 </dev/null &
    pid=$!
    sleep "$(printf '0.%03d' $((10 + RANDOM % most)))"
    [ $((RANDOM % 4)) = 0 ] && sleep 0.5
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "# $name, kill $round: the server holds $(server_count), $name $(live_notes "$name" | grep -c .)"
  done
  local status
  status=$(sync_machine "$name")
  [ "$status" = 0 ] || fail "the sync after the kills: status $status: $(cat "$E2E_ROOT/$name.err")"
}

# sync_report SENT RECEIVED DELETED_HERE DELETED_THERE LEFT_ALONE: the line a sync with these counts prints.
sync_report() {
  echo "almanac: sync: $1 sent, $2 received, $3 deleted here, $4 there, $5 left alone"
}

# expect_sync NAME "SENT RECEIVED DELETED_HERE DELETED_THERE LEFT_ALONE" [VAR=VALUE ...]: the sync succeeds
# with exactly the report of these counts.
expect_sync() {
  local name=$1 want status
  # shellcheck disable=SC2086 # the five counts are split into sync_report's five arguments
  want=$(sync_report $2)
  shift 2
  status=$(sync_machine "$name" "$@")
  [ "$status" = 0 ] || fail "sync of $name: status $status: $(cat "$E2E_ROOT/$name.err")"
  [ "$(cat "$E2E_ROOT/$name.out")" = "$want" ] || fail "sync of $name reported: $(cat "$E2E_ROOT/$name.out"); expected $want"
}

# The live notes of a machine: each block's date and lines on one line, "|" between, sorted.
live_notes() {
  python3 - "$E2E_ROOT/$1/notepad.dat" <<'PY'
import sys
blocks, block = [], None
try:
    lines = open(sys.argv[1], newline="").read().split("\r\n")
except FileNotFoundError:
    lines = []
for line in lines:
    if block is None:
        if line and line != "*":
            block = [line]
    elif line == "*":
        if not block[0].startswith("Deleted "):
            blocks.append("|".join(block))
        block = None
    else:
        block.append(line)
print("\n".join(sorted(blocks)))
PY
}

# add_note NAME DATE LINE...: appends a block to the machine's notepad.dat.
add_note() {
  local file="$E2E_ROOT/$1/notepad.dat" line
  mkdir -p "$E2E_ROOT/$1"
  shift
  for line in "$@" "*"; do printf '%s\r\n' "$line" >>"$file"; done
}
