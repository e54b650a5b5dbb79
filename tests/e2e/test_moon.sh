#!/usr/bin/env bash
# ALMANAC_MOON: the almanac's own count by default, the moon as it stands in the sky with `sky`, and any
# other value refused in one line before the terminal is touched. On the evening of 2026-12-21 the count
# puts the moon in VIRGO while it stood in TAURUS.
source "$(dirname "$0")/lib.sh"

for run in "classic:" "classic:ALMANAC_MOON=classic" "sky:ALMANAC_MOON=SKY"; do
  model=${run%%:*}
  setting=${run#*:}
  start_almanac "$model${setting:+-set}" "FAKETIME=@2026-12-21 20:00:05" ${setting:+"$setting"}
  wait_for "Any key for MENU."
  if [ "$model" = sky ]; then
    wait_at 13 46 "Moon's Place: TAURUS"
    at 14 46 "Phase: Waxing Gibbous  "
  else
    wait_at 13 46 "Moon's Place: VIRGO"
  fi
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "exit status $(wait_exit) after ESC"
  pass "${setting:-no setting}: the $model moon"
done

# On the real clock, in a zone with daylight saving time: the moon of now, in the panel's shape.
start_almanac real-clock "TZ=EST5EDT,M3.2.0,M11.1.0" ALMANAC_MOON=sky
wait_for "Any key for MENU."
signs="LIBRA|SCORPIO|SAGITTARIUS|CAPRICORN|AQUARIUS|PISCES|ARIES|TAURUS|GEMINI|CANCER|LEO|VIRGO"
phases="Waxing Crescent|Waxing Gibbous|Waning Gibbous|Waning Crescent|New|First Quarter|Full|Full Harvest|Last Quarter"
[[ "$(row_text 12)" =~ "Moon's Age:   "([0-9]|[12][0-9])(\.[1-9])?" days" ]] || fail "row 12: $(row_text 12)"
[[ "$(row_text 13)" =~ "Moon's Place: "($signs)" " ]] || fail "row 13: $(row_text 13)"
[[ "$(row_text 14)" =~ "Phase: "($phases)"   "[0-9]{1,3}"%" ]] || fail "row 14: $(row_text 14)"
keys Escape
[ "$(wait_exit 5)" = 0 ] || fail "exit status $(wait_exit) after ESC"
pass "the real clock: the moon of now"

# The day's almanac as text follows the setting too, and refuses what the clock refuses.
lib=$(libfaketime) || fail "libfaketime is not installed"
report() {
  env LD_PRELOAD="$lib" FAKETIME="@2026-12-21 20:00:05" DONT_FAKE_MONOTONIC=1 "$@" "$ALMANAC" --today 2>&1
}
mkdir -p "$E2E_ROOT/report" && cd "$E2E_ROOT/report" || fail "no directory for the report"
[[ "$(report env)" == *"Moon's Place:  VIRGO"* ]] || fail "--today, the count: $(report env)"
[[ "$(report env ALMANAC_MOON=sky)" == *"Moon's Place:  TAURUS"* ]] || fail "--today, the sky: $(report env ALMANAC_MOON=sky)"
said=$(report env ALMANAC_MOON=moonbeam)
status=$?
[ "$status" = 1 ] && [ "$said" = "almanac: ALMANAC_MOON must be classic or sky, not \"moonbeam\"" ] ||
  fail "--today with ALMANAC_MOON=moonbeam: status $status, said: $said"
cd - >/dev/null || exit 1
pass "--today: the count, the sky, and the refusal"

start_almanac moonbeam ALMANAC_MOON=moonbeam
[ "$(wait_exit 5)" = 1 ] || fail "ALMANAC_MOON=moonbeam: exit status $(wait_exit)"
wait_for "EXITED 1"
said=$(window | grep -v '^ *$')
[ "$said" = $'almanac: ALMANAC_MOON must be classic or sky, not "moonbeam"\nEXITED 1' ] || fail "the refusal said: $said"
expect_cooked_modes
pass "an unknown ALMANAC_MOON: one line on stderr, status 1, the terminal untouched"
