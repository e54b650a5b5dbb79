#!/usr/bin/env bash
# Two machines and a phone each change the calendar between syncs, as people do: notes added, deleted and
# replaced on every side, events added and removed, then each machine syncs, also cut off by a kill part way.
# In the end all three hold the same notes and events, each once, and nothing deleted anywhere comes back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

start_radicale
items="$E2E_ROOT/radicale/storage/collection-root/$CALDAV_USER/calendar"
href_of() { basename "$(grep -l "SUMMARY:$1"$'\r' "$items"/*.ics)"; }
uid_of() { sed -n 's/^UID:\(.*\)\r$/\1/p' "$items/$(href_of "$1")"; }
# mark_deleted NAME DATE: the first live block of that date gets its Deleted mark, as the notepad gives it.
mark_deleted() { sed -i "0,/^$2\r\$/s//Deleted 01-03-2027\r/" "$E2E_ROOT/$1/notepad.dat"; }
events_of() { grep -a '^[0-9][0-9]-[0-9][0-9]' "$E2E_ROOT/$1/almanac.dat" | tr -d '\r' | sort; }
# The notes and events as the server holds them, in the form live_notes and events_of give.
server_notes() { server_summaries | grep -v '^Event ' ; }

for i in 1 2 3 4 5 6; do add_note laptop "01-0$i-2027" "Note $i"; done
printf '12-25(Event Christmas)\r\n07-04(Event Picnic)\r\n' >"$E2E_ROOT/laptop/almanac.dat"
expect_sync laptop "8 0 0 0 0"
expect_sync desktop "0 8 0 0 0"

# The laptop: a new note, Note 1 deleted, Note 2 replaced, Christmas gone and Halloween added.
add_note laptop 02-01-2027 "Laptop's new note"
mark_deleted laptop 01-01-2027
mark_deleted laptop 01-02-2027
add_note laptop 01-02-2027 "Note 2 as the laptop has it"
printf '07-04(Event Picnic)\r\n10-31(Event Halloween)\r\n' >"$E2E_ROOT/laptop/almanac.dat"
# The desktop: a new note, Note 3 deleted, Note 2 replaced too, the same new event as the laptop's.
add_note desktop 02-02-2027 "Desktop's new note"
mark_deleted desktop 01-03-2027
mark_deleted desktop 01-02-2027
add_note desktop 01-02-2027 "Note 2 as the desktop has it"
printf '10-31(Event Halloween)\r\n' >>"$E2E_ROOT/desktop/almanac.dat"
# The phone: a new note, Note 4 edited, Note 5 deleted, Note 2 edited as well.
phone_put phone-new.ics "$(phone_event phone-new 20270203 "Phone's new note")"
phone_edit "$(href_of "Note 4")" "$(phone_event "$(uid_of "Note 4")" 20270104 "Note 4 as the phone has it")"
phone_edit "$(href_of "Note 2")" "$(phone_event "$(uid_of "Note 2")" 20270102 "Note 2 as the phone has it")"
phone_delete "$(href_of "Note 5")"

want_notes=$'01-02-2027|Note 2 as the desktop has it\n01-02-2027|Note 2 as the laptop has it
01-02-2027|Note 2 as the phone has it\n01-04-2027|Note 4 as the phone has it\n01-06-2027|Note 6
02-01-2027|Laptop\'s new note\n02-02-2027|Desktop\'s new note\n02-03-2027|Phone\'s new note'
want_events=$'07-04(Event Picnic)\n10-31(Event Halloween)'
same_everywhere() {
  local name
  for name in laptop desktop; do
    [ "$(live_notes "$name")" = "$want_notes" ] || fail "$1: the $name's notes: $(live_notes "$name")"
    [ "$(events_of "$name")" = "$want_events" ] || fail "$1: the $name's events: $(events_of "$name")"
  done
  [ "$(server_notes)" = "$(cut -d'|' -f2 <<<"$want_notes" | sort)" ] || fail "$1: the server's notes: $(server_notes)"
  [ "$(server_summaries | grep '^Event ')" = $'Event Halloween\nEvent Picnic' ] ||
    fail "$1: the server's events: $(server_summaries | grep '^Event ')"
}
for round in 1 2; do
  for name in laptop desktop; do
    status=$(sync_machine "$name")
    [ "$status" = 0 ] || fail "round $round, $name: status $status: $(cat "$E2E_ROOT/$name.err")"
  done
done
same_everywhere "after two rounds"
expect_sync laptop "0 0 0 0 0"
pass "changes on both machines and the phone between syncs meet: every version kept once, every deletion kept"

# Cut off part way through a sync that deletes, receives and sends many items, then run again.
seed=${E2E_SEED:-$RANDOM}
RANDOM=$seed
echo "# kill moments from seed $seed (E2E_SEED=$seed repeats them)"
for i in $(seq 60); do add_note laptop 03-01-2027 "Batch $i"; done
for i in $(seq 40); do phone_put "batch-phone-$i.ics" "$(phone_event "batch-phone-$i" 20270302 "Phone batch $i")"; done
mark_deleted laptop 01-06-2027
killed_syncs laptop 400
for name in laptop desktop laptop; do
  status=$(sync_machine "$name")
  [ "$status" = 0 ] || fail "after the kills, $name: status $status: $(cat "$E2E_ROOT/$name.err")"
done
want_notes=$(printf '%s\n' "$want_notes" | grep -v "Note 6"
  for i in $(seq 60); do echo "03-01-2027|Batch $i"; done
  for i in $(seq 40); do echo "03-02-2027|Phone batch $i"; done)
want_notes=$(sort <<<"$want_notes")
same_everywhere "after a sync killed three times"
pass "a sync killed while it sends, receives and deletes is finished by the next: all sides alike, each item once"
