#!/usr/bin/env bash
# Item 2 of the main menu: the user's $SHELL in the restored terminal, with the note on how to return, and
# the clock screen again when it ends.
source "$(dirname "$0")/lib.sh"

workdir shell
# The user's shell: tells what terminal it was given and waits for a line.
cat >"$(dir_of)/shell.sh" <<'SH'
#!/bin/sh
{ echo "shell in $(pwd)"; stty -a | grep -o -e '-icanon' -e 'icanon' | head -1; } >shell-marker
# What the program left open in it, besides the terminal, this script and the test's libfaketime.
shell=$$
(for fd in /proc/$shell/fd/*; do
  case $(readlink "$fd") in /dev/pts/*|/dev/tty*|*/shell.sh|/dev/shm/faketime_*) ;; *) echo "${fd##*/} $(readlink "$fd")" ;; esac
done) >shell-files
echo "IN THE SHELL"
read line
echo "typed $line" >>shell-marker
exit 0
SH
chmod +x "$(dir_of)/shell.sh"
start_almanac shell "FAKETIME=@2024-03-01 08:15:05" "SHELL=$(dir_of)/shell.sh"

open_menu
keys 2
wait_for "IN THE SHELL"
type_line exit
wait_for "Any key for MENU."
marker=$(cat "$(dir_of)/shell-marker")
[ "$marker" = "shell in $(dir_of)
icanon
typed exit" ] || fail "the shell left: $marker"
pass "item 2 runs \$SHELL in the restored terminal and comes back to the clock"
[ -z "$(cat "$(dir_of)/shell-files")" ] || fail "the shell inherited the program's files: $(cat "$(dir_of)/shell-files")"
pass "the shell inherits no file of the program's"

# The shell's screen tells how to get back.
open_menu
keys 2
wait_for "IN THE SHELL"
expect_screen "Corvane Almanac DOS Shell."
expect_screen "Type EXIT to return to Almanac."
pass "the shell's screen shows how to return"
# Keys typed ahead of the shell's end were the shell's: they open neither the menu nor another shell.
keys exit Enter 2 2
wait_for "Any key for MENU."
sleep 1
reject_screen "MAIN MENU"
reject_screen "IN THE SHELL"
pass "keys typed ahead of the shell's end are thrown away"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"

# Ctrl-C typed at the shell is the shell's: its trap hears it, and the program goes on.
workdir interrupt
cat >"$(dir_of)/shell.sh" <<'SH'
#!/bin/sh
trap 'echo interrupted >>shell-marker' INT
echo "IN THE SHELL"
until [ -s shell-marker ] && grep -q done shell-marker; do sleep 0.1; done
SH
chmod +x "$(dir_of)/shell.sh"
start_almanac interrupt "FAKETIME=@2024-03-01 08:15:05" "SHELL=$(dir_of)/shell.sh"
open_menu
keys 2
wait_for "IN THE SHELL"
keys C-c
wait_file_contains shell-marker interrupted 5
sleep 0.5
[ ! -e "$(dir_of)/.status" ] || fail "Ctrl-C at the shell ended the program"
echo done >>"$(dir_of)/shell-marker"
wait_for "Any key for MENU."
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "Ctrl-C at the shell belongs to the shell"

# SIGTERM and SIGHUP while an interactive bash runs (it ignores SIGTERM): passed on, the shell ends, and the
# program ends at once with the terminal restored.
for signal in TERM HUP; do
  workdir "$signal"
  start_almanac "$signal" "FAKETIME=@2024-03-01 08:15:05" "SHELL=$(command -v bash)" "HOME=$(dir_of)"
  open_menu
  keys 2
  wait_for "Type EXIT to return to Almanac."
  type_line 'echo $$ >shell.pid'
  eventually 5 "the shell did not answer" test -s "$(dir_of)/shell.pid"
  shell_pid=$(cat "$(dir_of)/shell.pid")
  before=$(date +%s.%N)
  kill "-$signal" "$(program_pid)"
  eventually 5 "SIG$signal did not end the program" test -s "$(dir_of)/.status"
  after=$(date +%s.%N)
  python3 -c "import sys; sys.exit(0 if $after - $before < 1.5 else 1)" ||
    fail "SIG$signal ended the program only after $(python3 -c "print(round($after - $before, 1))") s"
  want=$((128 + $(kill -l "$signal")))
  [ "$(cat "$(dir_of)/.status")" = "$want" ] || fail "SIG$signal: exit status $(cat "$(dir_of)/.status")"
  expect_cooked_modes
  eventually 2 "the shell outlived the program" has_ended "$shell_pid"
  pass "SIG$signal during the shell: passed on, ended at once, status $want, terminal restored"
done
