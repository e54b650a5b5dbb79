#!/usr/bin/env bash
# Item 2 of the main menu: the user's $SHELL in the restored terminal, with the note on how to return, and
# the clock screen again when it ends.
source "$(dirname "$0")/lib.sh"

workdir shell
# The user's shell: tells what terminal it was given and waits for a line.
cat >"$(dir_of)/shell.sh" <<'SH'
#!/bin/sh
{ echo "shell in $(pwd)"; stty -a | grep -o -e '-icanon' -e 'icanon' | head -1; } >shell-marker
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

# The shell's screen tells how to get back.
open_menu
keys 2
wait_for "IN THE SHELL"
expect_screen "Corvane Almanac DOS Shell."
expect_screen "Type EXIT to return to Almanac."
type_line exit
wait_for "Any key for MENU."
pass "the shell's screen shows how to return"

keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
