#!/usr/bin/env bash
# SIGTERM and Ctrl-C end the program at once even while the hour tune plays, with the terminal given back
# in its normal modes, the status 128 + the signal, and no file left behind half written. Both programs run
# at once.
source "$(dirname "$0")/lib.sh"

start_almanac term "FAKETIME=@2024-03-01 12:59:55" "ALMANAC_SOUND=wav:$E2E_ROOT/term.wav"
start_almanac interrupt "FAKETIME=@2024-03-01 13:59:55" "ALMANAC_SOUND=wav:$E2E_ROOT/interrupt.wav"

# ends NAME HOUR_LINE STATUS COMMAND...: once the hour's time line shows (the hour tune then holds the
# program for 13 s), COMMAND must end the program within two seconds, with the status and the terminal
# restored, leaving no other file in its directory.
ends() {
  local name=$1 hour_line=$2 status=$3
  shift 3
  on "$name"
  wait_for_re "$hour_line" 10
  sleep 1
  local before after
  before=$(date +%s.%N)
  "$@"
  eventually 5 "the program did not end" test -s "$(dir_of)/.status"
  after=$(date +%s.%N)
  python3 -c "import sys; sys.exit(0 if $after - $before < 2 else 1)" ||
    fail "$* ended the program only after $(python3 -c "print(round($after - $before, 1))") s"
  [ "$(cat "$(dir_of)/.status")" = "$status" ] || fail "$*: exit status $(cat "$(dir_of)/.status")"
  expect_cooked_modes
  local left
  left=$(cd "$(dir_of)" && ls -A | grep -vxE '\.(pid|run\.sh|status|stty)' || true)
  [ -z "$left" ] || fail "files left in the directory: $left"
}

term() { kill -TERM "$(program_pid)"; }
ends term " 1:00:0[0-9] pm" 143 term
wav seconds "$E2E_ROOT/term.wav" >/dev/null || fail "the sound file is not a valid WAV file"
pass "SIGTERM during the hour tune: ended at once, status 143, terminal restored"

ends interrupt " 2:00:0[0-9] pm" 130 keys C-c
pass "Ctrl-C during the hour tune: ended at once, status 130, terminal restored"
