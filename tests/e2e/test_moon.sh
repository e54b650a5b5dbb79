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

start_almanac moonbeam ALMANAC_MOON=moonbeam
[ "$(wait_exit 5)" = 1 ] || fail "ALMANAC_MOON=moonbeam: exit status $(wait_exit)"
wait_for "EXITED 1"
said=$(window | grep -v '^ *$')
[ "$said" = $'almanac: ALMANAC_MOON must be classic or sky\nEXITED 1' ] || fail "the refusal said: $said"
expect_cooked_modes
pass "an unknown ALMANAC_MOON: one line on stderr, status 1, the terminal untouched"
