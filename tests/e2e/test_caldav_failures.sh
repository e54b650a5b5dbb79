#!/usr/bin/env bash
# The sync's failures against real servers, one table: a wrong password, a missing collection, a server
# that is down, one that never answers, one that answers nonsense, TLS without the server's CA, a
# password that would go over plain http. Each ends with status 1 and one line on standard error that
# never holds the password, and leaves the data files and the state as they were. With the CA, TLS works.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

start_radicale tls
add_note laptop 01-05-2027 "Dentist at 10"
expect_sync laptop "1 0 0 0 0"
pass "over TLS with the server's own certificate named in ALMANAC_CALDAV_CA"
add_note laptop 01-06-2027 "Not yet sent"

# bad_server MODE: starts it (stopped at the end with the other helpers); its URL in bad_url.
bad_server() {
  local port_file="$E2E_ROOT/$1.port"
  python3 "$E2E_HERE/bad_server.py" "$1" >"$port_file" 2>/dev/null &
  E2E_HELPERS+=("$!")
  eventually 10 "the $1 server did not start" test -s "$port_file"
  bad_url="http://127.0.0.1:$(cat "$port_file")/alice/calendar/"
}
bad_server stall
stall_url=$bad_url
bad_server garbage
garbage_url=$bad_url
down_url="http://127.0.0.1:$(free_port)/alice/calendar/"

fingerprint() { cat "$E2E_ROOT"/laptop/* "$E2E_ROOT"/laptop.state/almanac/*.state 2>/dev/null | md5sum; }

# name | settings | words the one line holds
while IFS='|' read -r name settings words; do
  [ -n "$name" ] || continue
  before=$(fingerprint)
  start=$SECONDS
  eval "status=\$(sync_machine laptop $settings)"
  [ "$status" = 1 ] || fail "$name: status $status: $(cat "$E2E_ROOT/laptop.err")"
  [ $((SECONDS - start)) -le 25 ] || fail "$name: took $((SECONDS - start)) s"
  err=$(cat "$E2E_ROOT/laptop.err")
  [ "$(wc -l <"$E2E_ROOT/laptop.err")" = 1 ] || fail "$name: not one line: $err"
  grep -qF -- "$words" <<<"$err" || fail "$name: the line does not say \"$words\": $err"
  grep -q "$CALDAV_PASSWORD" "$E2E_ROOT/laptop.err" "$E2E_ROOT/laptop.out" && fail "$name: the password was shown"
  [ -s "$E2E_ROOT/laptop.out" ] && fail "$name: a report on standard output: $(cat "$E2E_ROOT/laptop.out")"
  [ "$(fingerprint)" = "$before" ] || fail "$name: the data files or the state changed"
  pass "$name: status 1, one line: $err"
done <<'CASES'
wrong password|"ALMANAC_CALDAV_PASSWORD_COMMAND=printf wrong"|refused the user name or password (401)
no such collection|"ALMANAC_CALDAV_URL=${RADICALE_URL%calendar/}nothing/"|(404)
TLS without the CA|ALMANAC_CALDAV_CA=|certificate
server down|"ALMANAC_CALDAV_URL=$down_url"|did not answer
server that never answers|"ALMANAC_CALDAV_URL=$stall_url"|did not answer
broken reply|"ALMANAC_CALDAV_URL=$garbage_url"|not a WebDAV multistatus
password over plain http|"ALMANAC_CALDAV_URL=http://calendar.invalid/alice/calendar/"|only over https
CASES

expect_sync laptop "1 0 0 0 0"
pass "after the failures, the next sync finishes what was left"

# A password command that asks on the terminal has it while it runs, as a shell's job would, though it
# runs in a group of its own; Ctrl-C at its prompt ends the sync.
cat >"$E2E_ROOT/ask.sh" <<'ASK'
#!/bin/sh
printf 'CalDAV password: ' >/dev/tty
read -r answer </dev/tty
echo "$answer"
ASK
chmod +x "$E2E_ROOT/ask.sh"
asking_sync() {
  start_almanac "$1" ALMANAC_DIR="$E2E_ROOT/laptop" XDG_STATE_HOME="$E2E_ROOT/laptop.state" \
    ALMANAC_CALDAV_URL="$RADICALE_URL" ALMANAC_CALDAV_USER="$CALDAV_USER" ALMANAC_CALDAV_CA="$E2E_ROOT/server.pem" \
    ALMANAC_CALDAV_PASSWORD_COMMAND="$E2E_ROOT/ask.sh" -- --sync
  wait_for "CalDAV password:"
}
add_note laptop 01-07-2027 "Asked on the terminal"
asking_sync asked
type_line "$CALDAV_PASSWORD"
status=$(wait_exit 20)
[ "$status" = 0 ] || fail "the sync with a password typed at the command's prompt ended with $status"
server_summaries | grep -qF "Asked on the terminal" || fail "the note did not reach the server: $(server_summaries)"
pass "a password command that asks on the terminal gets the typed password"
asking_sync interrupted
keys C-c
status=$(wait_exit 10)
[ "$status" = 130 ] || fail "Ctrl-C at the password command's prompt: the sync ended with $status"
pass "Ctrl-C at the password command's prompt ends the sync"
