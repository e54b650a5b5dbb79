#!/usr/bin/env bash
# `almanac --sync` against a real calendar server: two machines (data directories with their own state)
# and a phone (curl) meeting in one collection, what conflicts keep, a sync killed part way, the guard,
# and the failures that must end with status 1 and change nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

start_radicale

# --- first sync up, and down into an empty directory ---------------------------------------------------
add_note laptop 01-05-2027 "Dentist at 10"
add_note laptop 01-06-2027 "Buy milk" "and bread"
printf '12-25(Christmas)\r\nLMy almanac\r\n' >"$E2E_ROOT/laptop/almanac.dat"
printf '01-05-2027\r\nE07:30:35Wake up\r\n' >"$E2E_ROOT/laptop/alrm.dat"
expect_sync laptop "3 0 0 0 0"
[ "$(server_summaries)" = $'Buy milk\nChristmas\nDentist at 10' ] || fail "the server holds: $(server_summaries)"
expect_sync desktop "0 3 0 0 0"
[ "$(live_notes desktop)" = "$(live_notes laptop)" ] || fail "the desktop's notes: $(live_notes desktop)"
[ "$(cat "$E2E_ROOT/desktop/almanac.dat")" = $'12-25(Christmas)\r' ] || fail "the desktop's almanac.dat: $(cat -A "$E2E_ROOT/desktop/almanac.dat")"
[ -e "$E2E_ROOT/desktop/alrm.dat" ] && fail "the alarm left the laptop"
state=$(ls "$E2E_ROOT"/laptop.state/almanac/*.state)
[ "$(stat -c %a "$E2E_ROOT/laptop.state/almanac") $(stat -c %a "$state")" = "700 600" ] || fail "state modes: $(stat -c %a "$E2E_ROOT/laptop.state/almanac" "$state")"
pass "first sync up, then down into an empty directory; the alarm stays local; the state is private"

before=$(find "$E2E_ROOT/radicale/storage" -name '*.ics' -newer "$state" | wc -l)
expect_sync laptop "0 0 0 0 0"
expect_sync desktop "0 0 0 0 0"
pass "a second sync changes nothing on either side"

# --- the phone's create, edit and delete arriving -------------------------------------------------------
phone_put phone-1.ics "$(phone_event phone-1 20270110 "Plumber")"
phone_put phone-2.ics "$(phone_event phone-2 20270111 "Standup" "RRULE:FREQ=WEEKLY;BYDAY=MO")"
dentist=$(grep -l "Dentist at 10" "$E2E_ROOT"/radicale/storage/collection-root/alice/calendar/*.ics)
dentist=$(basename "$dentist")
uid=$(sed -n 's/^UID:\(.*\)\r$/\1/p' "$E2E_ROOT/radicale/storage/collection-root/alice/calendar/$dentist")
phone_edit "$dentist" "$(phone_event "$uid" 20270105 "Dentist at 11")"
milk=$(basename "$(grep -l "Buy milk" "$E2E_ROOT"/radicale/storage/collection-root/alice/calendar/*.ics)")
phone_delete "$milk"
expect_sync laptop "0 2 1 0 1"
[ "$(live_notes laptop)" = $'01-05-2027|Dentist at 11\n01-10-2027|Plumber' ] || fail "the laptop's notes: $(live_notes laptop)"
grep -q $'^Deleted .*\r$' "$E2E_ROOT/laptop/notepad.dat" || fail "no block was marked Deleted"
grep -q "Dentist at 10" "$E2E_ROOT/laptop/notepad.dat" || fail "the edited note's old block went from the file"
expect_sync laptop "0 0 0 0 1"
pass "the phone's new note arrives, its edit marks the old block Deleted and adds the new, its deletion marks Deleted; the weekly meeting stays the server's"

# --- a deletion here reaching the server; an event deleted on the server leaving almanac.dat ---------------
sed -i 's/^01-10-2027\r$/Deleted 01-03-2027\r/' "$E2E_ROOT/laptop/notepad.dat"
expect_sync laptop "0 0 0 1 1"
server_summaries | grep -q Plumber && fail "the note deleted here is still on the server"
christmas=$(basename "$(grep -l "Christmas" "$E2E_ROOT"/radicale/storage/collection-root/alice/calendar/*.ics)")
phone_delete "$christmas"
expect_sync desktop "0 1 2 0 1"
[ "$(cat "$E2E_ROOT/desktop/almanac.dat")" = "" ] || fail "the deleted event is still in almanac.dat"
[ "$(live_notes desktop)" = "01-05-2027|Dentist at 11" ] || fail "the desktop's notes: $(live_notes desktop)"
pass "a note deleted here is deleted on the server; an event deleted there leaves almanac.dat"

# --- deleted here while edited on the phone --------------------------------------------------------------
add_note laptop 02-01-2027 "Keep me"
# The laptop also learns of the phone's deletion of Christmas.
expect_sync laptop "1 0 1 0 1"
sed -i 's/^02-01-2027\r$/Deleted 01-03-2027\r/' "$E2E_ROOT/laptop/notepad.dat"
keep=$(basename "$(grep -l "Keep me" "$E2E_ROOT"/radicale/storage/collection-root/alice/calendar/*.ics)")
uid=$(sed -n 's/^UID:\(.*\)\r$/\1/p' "$E2E_ROOT/radicale/storage/collection-root/alice/calendar/$keep")
phone_edit "$keep" "$(phone_event "$uid" 20270201 "Keep me (edited)")"
expect_sync laptop "0 1 0 0 1"
live_notes laptop | grep -qx "02-01-2027|Keep me (edited)" || fail "the phone's edit did not come back: $(live_notes laptop)"
pass "deleted here while edited on the phone: the edit wins and comes back as a live note"

# --- the same note added on two machines -----------------------------------------------------------------
add_note laptop 03-01-2027 "Same on both"
add_note desktop 03-01-2027 "Same on both"
expect_sync laptop "1 0 0 0 1"
expect_sync desktop "0 1 0 0 1"
[ "$(server_summaries | grep -c "Same on both")" = 1 ] || fail "the note is on the server $(server_summaries | grep -c "Same on both") times"
[ "$(live_notes desktop | grep -c "Same on both")" = 1 ] || fail "the desktop holds the note twice"
pass "the same note added on two machines is one item"

# --- an invalid sync token --------------------------------------------------------------------------------
state=$(ls "$E2E_ROOT"/desktop.state/almanac/*.state)
sed -i 's|^token\t.*|token\thttp://radicale.org/ns/sync/0000|' "$state"
phone_put phone-3.ics "$(phone_event phone-3 20270401 "After the token")"
expect_sync desktop "0 1 0 0 1"
grep -q "^token.http://radicale.org/ns/sync/0000" "$state" && fail "the refused token was kept"
pass "a token the server refuses (403) falls back to comparing ETags, and a new one is kept"

# --- the guard ---------------------------------------------------------------------------------------------
# almanac.dat's events stay while notepad.dat is lost: the notes are what is missing.
printf '11-11(Poppy)\r\n' >>"$E2E_ROOT/laptop/almanac.dat"
expect_sync laptop "1 1 0 0 1"
mv "$E2E_ROOT/laptop/notepad.dat" "$E2E_ROOT/notepad.kept"
count=$(server_count)
[ "$(sync_machine laptop)" = 1 ] || fail "the sync of a lost notepad did not fail"
grep -q "almanac --sync --force" "$E2E_ROOT/laptop.err" || fail "the refusal does not name --sync --force: $(cat "$E2E_ROOT/laptop.err")"
[ "$(wc -l <"$E2E_ROOT/laptop.err")" = 1 ] || fail "the refusal is more than one line"
[ "$(server_count)" = "$count" ] || fail "the guard let items go from the server"
mv "$E2E_ROOT/notepad.kept" "$E2E_ROOT/laptop/notepad.dat"
expect_sync laptop "0 0 0 0 1"
pass "a lost notepad.dat, almanac.dat's events kept, does not empty the server of notes: the sync refuses and names --sync --force"

# --- a wiped calendar --------------------------------------------------------------------------------------
for item in "$E2E_ROOT"/radicale/storage/collection-root/alice/calendar/*.ics; do phone_delete "$(basename "$item")"; done
notes_before=$(live_notes laptop)
[ "$(sync_machine laptop)" = 1 ] || fail "the sync after a wiped calendar did not fail"
grep -q "almanac --sync --force" "$E2E_ROOT/laptop.err" || fail "the refusal does not name --sync --force: $(cat "$E2E_ROOT/laptop.err")"
[ "$(live_notes laptop)" = "$notes_before" ] || fail "the guard let notes go here"
status=$(sync_machine laptop -- --force)
[ "$status" = 0 ] || fail "--sync --force: status $status: $(cat "$E2E_ROOT/laptop.err")"
[ "$(live_notes laptop)" = "" ] || fail "--sync --force left notes: $(live_notes laptop)"
grep -q Poppy "$E2E_ROOT/laptop/almanac.dat" && fail "--sync --force left the event in almanac.dat"
pass "a wiped calendar does not empty the notepad until --sync --force"

# --- where else the password comes from ------------------------------------------------------------------
mkdir -p "$E2E_ROOT/home" "$XDG_CONFIG_HOME/almanac"
printf 'machine 127.0.0.1 login %s password %s\n' "$CALDAV_USER" "$CALDAV_PASSWORD" >"$E2E_ROOT/home/.netrc"
chmod 600 "$E2E_ROOT/home/.netrc"
add_note laptop 05-01-2027 "By netrc"
expect_sync laptop "1 0 0 0 0" \
  HOME="$E2E_ROOT/home" ALMANAC_CALDAV_PASSWORD_COMMAND= ALMANAC_CALDAV_USER=
# With the user set, ~/.netrc gives that user's password.
add_note laptop 05-01-2027 "By netrc for the user set"
expect_sync laptop "1 0 0 0 0" \
  HOME="$E2E_ROOT/home" ALMANAC_CALDAV_PASSWORD_COMMAND=
settings="$XDG_CONFIG_HOME/almanac/settings"
printf 'ALMANAC_CALDAV_PASSWORD=%s\n' "$CALDAV_PASSWORD" >"$settings"
chmod 644 "$settings"
status=$(sync_machine laptop ALMANAC_CALDAV_PASSWORD_COMMAND=)
[ "$status" = 1 ] || fail "a password in a settings file others may read: status $status"
grep -q "a password others may read is refused" "$E2E_ROOT/laptop.err" || fail "$(cat "$E2E_ROOT/laptop.err")"
chmod 600 "$settings"
add_note laptop 05-02-2027 "By the settings file"
expect_sync laptop "1 0 0 0 0" \
  ALMANAC_CALDAV_PASSWORD_COMMAND=
rm "$settings"
pass "the password from ~/.netrc, and from a settings file only when no one else may read it"

# --- a password command with shell characters ----------------------------------------------------------------
status=$(sync_machine laptop "ALMANAC_CALDAV_PASSWORD_COMMAND=printf $CALDAV_PASSWORD;touch${IFS:0:1}$E2E_ROOT/shell-ran")
[ -e "$E2E_ROOT/shell-ran" ] && fail "a shell ran the password command"
touch_marker="$E2E_ROOT/dollar-ran"
status=$(sync_machine laptop "ALMANAC_CALDAV_PASSWORD_COMMAND=echo \$(touch $touch_marker) \`touch $touch_marker\`")
[ "$status" = 1 ] || fail "a password made of the command's words was accepted: status $status"
[ -e "$touch_marker" ] && fail "a shell ran the password command"
grep -q "(401)" "$E2E_ROOT/laptop.err" || fail "the wrong password is not told: $(cat "$E2E_ROOT/laptop.err")"
pass "the password command's ; \$( ) and backquotes are characters of its words: no shell runs"

# --- an event line with a blank before its parentheses: exactly that line on the next machine ---------------
printf '01-06 (Epiphany)\r\n' >>"$E2E_ROOT/laptop/almanac.dat"
expect_sync laptop "1 0 0 0 0"
expect_sync tablet "0 4 0 0 0"
[ "$(cat "$E2E_ROOT/tablet/almanac.dat")" = $'01-06 (Epiphany)\r' ] ||
  fail "the tablet's almanac.dat: $(cat -A "$E2E_ROOT/tablet/almanac.dat")"
expect_sync tablet "0 0 0 0 0"
expect_sync laptop "0 0 0 0 0"
[ "$(server_summaries | grep -c Epiphany)" = 1 ] || fail "the server holds: $(server_summaries)"
pass "an event line with a blank before its parentheses comes down as it was, and goes up no second time"

echo ok - done
