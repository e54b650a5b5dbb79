#!/usr/bin/env bash
# Writes that fail for want of room, as on a full disk: the program runs under a file size limit of 0
# (`ulimit -f 0`), so every byte written to a file fails. Add-event mode and "Add text" each say that
# nothing was added, and leave no data file behind that the failed write created, not even an empty one.
source "$(dirname "$0")/lib.sh"

real_program=$ALMANAC
ALMANAC="$E2E_ROOT/no-room.sh"
printf '#!/usr/bin/env bash\nulimit -f 0\nexec %q "$@"\n' "$real_program" >"$ALMANAC"
chmod +x "$ALMANAC"

workdir full
add_event full "12-25(Christmas)"
[ "$(wait_exit)" = 1 ] || fail "a failed ADD did not end with status 1"
wait_for "ALMANAC.DAT could not be written (File too large); nothing was added."
[ ! -e "$(dir_of)/almanac.dat" ] || fail "the failed ADD left almanac.dat behind: $(od -c "$(dir_of)/almanac.dat")"
pass "a failed ADD leaves no almanac.dat"

start_almanac notes IN=full
add_today_notes "Buy milk"
wait_for "NOTEPAD.DAT could not be written (File too large); nothing was saved." 10
on full
[ -z "$(ls -A "$(dir_of)" | grep -v '^\.\(pid\|run\.sh\|status\|stty\)$')" ] ||
  fail "the failed writes left files: $(ls -A "$(dir_of)")"
pass "a failed note leaves no notepad.dat"
