#!/usr/bin/env bash
# Another process holds the lock of notepad.dat, and then of almanac.dat: adding notes gives up after a
# few seconds with "NOTEPAD.DAT is in use by another program; nothing was saved." and the clock comes
# back; Ctrl-C during that wait ends the program at once; ADD gives up the same way with status 1. Once
# the holder lets go, adding works again.
source "$(dirname "$0")/lib.sh"

# hold FILE: a process that holds the file's lock until it is killed; its pid in $holder.
hold() {
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1])
fcntl.flock(f, fcntl.LOCK_EX)
open(sys.argv[1] + ".held", "w").close()
time.sleep(600)' "$1" &
  holder=$!
  E2E_HELPERS+=("$holder")
  eventually 5 "the lock was not taken" test -e "$1.held"
  rm -f "$1.held"
}

workdir held
put_file notepad.dat "03-01-2024" "Buy milk" "*"
hold "$(dir_of)/notepad.dat"
start_almanac held "FAKETIME=@2024-03-01 10:00:05"
wait_for "Buy milk"
add_today_notes "Call Ann"
wait_for "NOTEPAD.DAT is in use by another program; nothing was saved." 15
expect_file notepad.dat $'03-01-2024\r\nBuy milk\r\n*\r\n'
wait_for "Any key for MENU." 10
pass "a held lock: the note is refused after the wait and the clock comes back"

add_today_notes "Call Ann"
sleep 1
keys C-c
[ "$(wait_exit 2)" = 130 ] || fail "Ctrl-C during the wait for the lock did not end the program at once"
expect_cooked_modes
expect_file notepad.dat $'03-01-2024\r\nBuy milk\r\n*\r\n'
pass "Ctrl-C ends the wait for a held lock"

put_file almanac.dat "LHome"
hold "$(dir_of)/almanac.dat"
add_event add "03-01(Held)" IN=held
[ "$(wait_exit 15)" = 1 ] || fail "ADD with a held lock did not end with status 1"
wait_for "ALMANAC.DAT is in use by another program; nothing was added."
on held
expect_file almanac.dat $'LHome\r\n'
pass "ADD with a held lock writes nothing and says so"

kill "$holder"
add_event again "03-01(Free)" IN=held
[ "$(wait_exit 15)" = 0 ] || fail "ADD after the holder let go failed: $(screen)"
on held
expect_file almanac.dat $'LHome\r\n03-01(Free)\r\n'
pass "once the holder lets go, ADD writes"
