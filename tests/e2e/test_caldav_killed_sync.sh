#!/usr/bin/env bash
# A big first sync killed (SIGKILL) at random moments, up and then down, and run again until it ends:
# every note is on the server once and in each data directory once.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

start_radicale
notes=300
for i in $(seq $notes); do add_note laptop "$(printf '%02d-%02d-2027' $((i % 12 + 1)) $((i % 28 + 1)))" "Note number $i"; done
seed=${E2E_SEED:-$RANDOM}
RANDOM=$seed
echo "# kill moments from seed $seed (E2E_SEED=$seed repeats them)"

once_each() {
  local what=$1 list=$2 count
  count=$(grep -c "Note number" <<<"$list")
  [ "$count" = $notes ] || fail "$what holds $count notes, not $notes"
  [ -z "$(sort <<<"$list" | uniq -d)" ] || fail "$what holds notes twice: $(sort <<<"$list" | uniq -d | head -3)"
}

killed_syncs laptop 900
once_each "the server" "$(server_summaries)"
once_each "the laptop" "$(live_notes laptop)"
expect_sync laptop "0 0 0 0 0"
pass "a first sync up killed three times and run again: every note once on both sides"

killed_syncs desktop 250
once_each "the desktop" "$(live_notes desktop)"
once_each "the server" "$(server_summaries)"
expect_sync desktop "0 0 0 0 0"
pass "a first sync down killed three times and run again: every note once"

# Progress: on a terminal (a pseudo-terminal of script(1)) a first sync of many items shows it on standard
# error; off a terminal it says nothing but its report.
[ -s "$E2E_ROOT/desktop.err" ] && fail "a sync off a terminal wrote to standard error: $(cat "$E2E_ROOT/desktop.err")"
mkdir -p "$E2E_ROOT/tablet"
ALMANAC_DIR="$E2E_ROOT/tablet" XDG_STATE_HOME="$E2E_ROOT/tablet.state" ALMANAC_CALDAV_URL="$RADICALE_URL" \
  ALMANAC_CALDAV_USER="$CALDAV_USER" ALMANAC_CALDAV_PASSWORD_COMMAND="printf $CALDAV_PASSWORD" \
  script -qec "$ALMANAC --sync" "$E2E_ROOT/tablet.typescript" >/dev/null </dev/null
grep -qa "almanac: sync: 150 of $notes items" "$E2E_ROOT/tablet.typescript" || fail "no progress on the terminal: $(tr '\r' '\n' <"$E2E_ROOT/tablet.typescript" | tail -3)"
grep -qa "almanac: sync: 0 sent, $notes received" "$E2E_ROOT/tablet.typescript" || fail "no report on the terminal"
once_each "the tablet" "$(live_notes tablet)"
pass "a long first sync shows its progress on a terminal, and only there"
