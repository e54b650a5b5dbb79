#!/usr/bin/env bash
# ALMANAC_CALDAV_SYNC_MINUTES on the real clock: the running clock starts `almanac --sync` at each turn
# of the minute, in a process of its own; the seconds go on meanwhile, its report never shows, and its
# failure shows only as the program's one-line report.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

for minutes in 0 1441 15x; do
  out=$(ALMANAC_CALDAV_SYNC_MINUTES=$minutes ALMANAC_CALDAV_URL=https://cal.example/c/ "$ALMANAC" </dev/null 2>&1)
  [ "$out" = "almanac: ALMANAC_CALDAV_SYNC_MINUTES must be minutes from 1 to 1440, not \"$minutes\"" ] || fail "$minutes: $out"
done
out=$(ALMANAC_CALDAV_SYNC_MINUTES=5 "$ALMANAC" </dev/null 2>&1)
[ "$out" = "almanac: ALMANAC_CALDAV_SYNC_MINUTES needs ALMANAC_CALDAV_URL to sync with" ] || fail "$out"
pass "ALMANAC_CALDAV_SYNC_MINUTES takes 1 to 1440 and needs the calendar's URL, told before the terminal is touched"

start_radicale
add_note desk 01-05-2027 "From the desk"
phone_put phone-1.ics "$(phone_event phone-1 20270110 "From the phone")"
# The password in the environment, which the clock takes out of it: its syncs are given it back.
start_almanac desk ALMANAC_CALDAV_SYNC_MINUTES=1 XDG_STATE_HOME="$E2E_ROOT/desk.state" \
  ALMANAC_CALDAV_URL="$RADICALE_URL" ALMANAC_CALDAV_USER="$CALDAV_USER" ALMANAC_CALDAV_PASSWORD="$CALDAV_PASSWORD"
wait_for "Any key for MENU."
# Beside it a clock whose syncs fail (a wrong password), so that one turn of the minute serves both.
start_almanac laptop ALMANAC_CALDAV_SYNC_MINUTES=1 XDG_STATE_HOME="$E2E_ROOT/laptop.state" \
  ALMANAC_CALDAV_URL="$RADICALE_URL" ALMANAC_CALDAV_USER="$CALDAV_USER" ALMANAC_CALDAV_PASSWORD_COMMAND="printf wrong"
wait_for "Any key for MENU."

# A sync that fails is told as the program's one-line report, in the clock's own words; none of the
# sync's output comes over the screen, and the ended sync is collected. The next turn of the minute is
# at most 60 s away.
wait_for "The calendar sync failed: the server refused the user name or password (401)" 80
shows "Any key for MENU." && fail "the report was drawn over the clock screen"
screen | grep -qE "almanac:|wrong" && fail "the sync's own words came over the screen: $(screen)"
wait_for "Any key for MENU." 10
laptop_pid=$(program_pid)
children=$(ps --ppid "$laptop_pid" -o pid=,stat=,args=)
[ -z "$children" ] || fail "a sync is left as a child of the clock: $children"
[ -e "$E2E_ROOT/laptop/notepad.dat" ] && fail "a sync refused by the server wrote notepad.dat"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status $(wait_exit)"
pass "a sync refused by the server is told by the one-line report, the clock comes back, no zombie is left"

# The desk's clock synced at that turn too, or at the one before if it came between the two starts.
on desk
eventually 15 "the clock's sync did not bring the phone's note" grep -q "From the phone" "$E2E_ROOT/desk/notepad.dat"
eventually 10 "the clock's sync did not send the desk's note" grep -rq "From the desk" "$E2E_ROOT/radicale/storage"
first=$(row_text 3)
sleep 1.5
[ "$(row_text 3)" != "$first" ] || fail "the seconds stopped: $(row_text 3)"
screen | grep -q "almanac: sync" && fail "the sync wrote over the screen"
pass "the running clock syncs at the turn of the minute, both ways, and its seconds go on"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status $(wait_exit)"
