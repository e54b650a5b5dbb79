#!/usr/bin/env bash
# Two programs importing the same calendar into one data directory at the same moment, round after
# round: the first to take a data file's lock adds the notes and events, the other finds them there,
# so each is in the files once and the two reports together add each once and find each present once.
source "$(dirname "$0")/lib.sh"

rounds=40 notes=30 events=10
calendar="$E2E_ROOT/phone.ics"
{
  printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone//Calendar 1.0//EN\r\n'
  for i in $(seq 1 $notes); do
    printf 'BEGIN:VEVENT\r\nUID:note-%d@phone\r\nDTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:202702%02d\r\nSUMMARY:Note %d\r\nEND:VEVENT\r\n' \
      "$i" $((1 + i % 28)) "$i"
  done
  for i in $(seq 1 $events); do
    printf 'BEGIN:VEVENT\r\nUID:event-%d@phone\r\nDTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:200003%02d\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Event %d\r\nEND:VEVENT\r\n' \
      "$i" "$i" "$i"
  done
  printf 'END:VCALENDAR\r\n'
} >"$calendar"

for round in $(seq 1 $rounds); do
  workdir "round$round"
  data=$(dir_of)
  # Both start when the shell lets go of the gate's lock, not one process start-up after the other.
  gate="$data/gate"
  exec 9>"$gate"
  flock 9
  for who in first second; do
    (exec 9>&-
     flock -s "$gate" true
     ALMANAC_DIR="$data" "$ALMANAC" --import "$calendar" >"$data/$who.out" 2>"$data/$who.err"
     echo $? >"$data/$who.status") &
  done
  sleep 0.1
  exec 9>&-
  wait
  for who in first second; do
    [ "$(cat "$data/$who.status")" = 0 ] || fail "round $round: the $who import ended with $(cat "$data/$who.status"): $(cat "$data/$who.err")"
  done
  blocks=$(grep -ac '^02-[0-9][0-9]-2027'$'\r''$' "$data/notepad.dat")
  distinct=$(grep -aoE '^Note [0-9]+' "$data/notepad.dat" | sort -u | wc -l)
  [ "$blocks" = $notes ] && [ "$distinct" = $notes ] || { cat "$data"/*.err; false; } ||
    fail "round $round: notepad.dat holds $blocks blocks of $distinct notes instead of $notes: $(cat "$data"/*.out)"
  lines=$(wc -l <"$data/almanac.dat")
  distinct=$(grep -aoE '^03-[0-9][0-9]\(Event [0-9]+\)' "$data/almanac.dat" | sort -u | wc -l)
  [ "$lines" = $events ] && [ "$distinct" = $events ] || { cat "$data"/*.err; false; } ||
    fail "round $round: almanac.dat holds $lines lines of $distinct events instead of $events: $(cat "$data"/*.out)"
  added=0 present=0
  for who in first second; do
    read -r n e p < <(sed -E 's/.*: ([0-9]+) notes? and ([0-9]+) events? added, ([0-9]+) already present.*/\1 \2 \3/' "$data/$who.out")
    added=$((added + n + e)) present=$((present + p))
  done
  total=$((notes + events))
  [ "$added" = $total ] && [ "$present" = $total ] ||
    fail "round $round: the reports added $added and found $present present of $total: $(cat "$data"/*.out)"
done
pass "$rounds rounds of two imports at once: each of $((notes + events)) items added once"
