#!/usr/bin/env bash
# Two programs appending to one almanac.dat at the same time: two loops of `almanac ADD`, 200 events each,
# on pseudo-terminals of their own. Every one of the 400 lines is found, whole, after the label line
# whose missing line end the first append adds.
source "$(dirname "$0")/lib.sh"

workdir shared
printf 'LDesk' >"$(dir_of)/almanac.dat"
python3 "$E2E_HERE/add_events.py" "$ALMANAC" "$(dir_of)" first 200 &
first=$!
python3 "$E2E_HERE/add_events.py" "$ALMANAC" "$(dir_of)" second 200 &
second=$!
wait "$first" || fail "the first loop of almanac ADD failed"
wait "$second" || fail "the second loop of almanac ADD failed"

file="$(dir_of)/almanac.dat"
head -n 1 "$file" | cmp -s - <(printf 'LDesk\r\n') || fail "the label line lost its place or its line end: $(head -c 20 "$file" | od -c)"
lines=$(wc -l <"$file")
[ "$lines" = 401 ] || fail "almanac.dat holds $lines lines instead of 401"
whole=$(grep -caE $'^01-01\\((first|second) [0-9]+\\)\r$' "$file")
[ "$whole" = 400 ] || fail "only $whole of the 400 event lines are whole"
for who in first second; do
  distinct=$(grep -aoE "\\($who [0-9]+\\)" "$file" | sort -u | wc -l)
  [ "$distinct" = 200 ] || fail "$distinct of the 200 lines of the $who loop are there"
done
pass "400 events from two programs at once: all there, each whole"
