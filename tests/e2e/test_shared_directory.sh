#!/usr/bin/env bash
# A data directory that everyone can write to (mode 1777), where another user planted notepad.dat as a
# link to the user's own private notes. The program runs as an ordinary user (setpriv): it says at start
# that the directory is shared, neither shows nor changes the notes behind the planted link, and tells
# why on the screen; the user's own link in the same directory, to a file of theirs, is followed.
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || fail "this journey needs root to make up two users"
user=65534
planter=65533
chmod 755 "$E2E_ROOT"
real_program=$ALMANAC
ALMANAC="$E2E_ROOT/as-user.sh"
printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --clear-groups -- %q "$@"\n' "$user" "$user" "$real_program" >"$ALMANAC"
chmod 755 "$ALMANAC"

own="$E2E_ROOT/own"
mkdir -m 700 "$own"
# Today's note: it would show on the clock screen if it were read.
printf '%s\r\nMy private note\r\n*\r\n' "$(date +%m-%d-%Y)" >"$own/notes"
printf 'LMine\r\n' >"$own/events"
chown -R "$user:$user" "$own"
chmod 600 "$own/notes" "$own/events"
notes_before=$(od -c "$own/notes")

workdir shared
chmod 1777 "$(dir_of)"
ln -s "$own/notes" "$(dir_of)/notepad.dat"
chown -h "$planter:$planter" "$(dir_of)/notepad.dat"
ln -s "$own/events" "$(dir_of)/almanac.dat"
chown -h "$user:$user" "$(dir_of)/almanac.dat"

start_almanac shared
wait_for "Any key for MENU."
reject_screen "My private note"
pass "the notes behind another user's link are not read"

add_today_notes "Planted"
wait_for "NOTEPAD.DAT could not be written (A link of another user); nothing was saved." 10
wait_for "Any key for MENU." 10
notepad_choice 2
wait_for "NOTEPAD.DAT could not be changed (A link of another user); nothing deleted." 10
[ "$(od -c "$own/notes")" = "$notes_before" ] || fail "the user's own notes changed: $(od -c "$own/notes")"
[ -L "$(dir_of)/notepad.dat" ] || fail "the planted link was replaced"
pass "adding and deleting notes through another user's link are refused with the reason"

wait_for "Any key for MENU." 10
keys Escape
wait_exit >/dev/null
# Joined: the line is one line, though this journey's long temporary path wraps it in the window.
tmx capture-pane -pJ -t "$E2E_NAME" | grep -qF "almanac: $(dir_of) is writable by others: own links only, new files 0600." ||
  fail "the start did not say that the directory is shared: $(window)"
window | grep -qF "notepad.dat: A link of another user; it is neither read nor written." ||
  fail "the start did not name the planted link: $(window)"
pass "the start says that the directory can be written by others, and names the planted link"

add_event add "12-25(Through my own link)" IN=shared
[ "$(wait_exit)" = 0 ] || fail "ADD through the user's own link failed: $(screen)"
[ "$(cat "$own/events")" = $'LMine\r\n12-25(Through my own link)\r' ] || fail "own events: $(od -c "$own/events")"
[ -L "$(dir_of shared)/almanac.dat" ] || fail "the user's own link was replaced"
created=$(find "$(dir_of shared)" -newer "$own/notes" -type f ! -name '.*')
[ -z "$created" ] || fail "files were made in the shared directory: $created"
pass "the user's own link is followed"
