#!/usr/bin/env bash
# Keys as real terminals send them, under three TERM values at once: every key but a lone ESC opens the
# menu from the clock screen (Alt+key, keypad keys in either keypad mode, function keys, Shift+Tab, a
# character outside code page 437, unknown sequences, a sequence split by a slow link); keypad ENTER and
# digits work in the menu, in line entry and in the calculator; keys typed while the enlarge notice shows
# are thrown away; line entry edits with the usual keys. The bytes are sent raw (send-keys -H), as a
# terminal would send them.
source "$(dirname "$0")/lib.sh"

terms=(tmux-256color screen-256color xterm-256color)
for term in "${terms[@]}"; do
  start_almanac "$term" "FAKETIME=@2024-03-01 08:15:05" "TERM=$term"
done

# raw NAME HEX...: the bytes, in one write, to the program named.
raw() { local name=$1; shift; tmx send-keys -t "$name" -H "$@"; }

each() { local term; for term in "${terms[@]}"; do on "$term"; "$@"; done; }

# The clock screen of each program, after the minute path if it is running (its waits hold keys).
clock_ready() { wait_for "Any key for MENU." 10; wait_for_re "8:[0-9]{2}:([0-4][0-9]|5[0-6]) am" 10; }

menu_cases=(
  "Alt+x:1b 78" "Alt+5:1b 35" "Alt+ESC:1b 1b"
  "keypad 5, application mode:1b 4f 75" "keypad 5, Num Lock off:1b 5b 45" "keypad 5, numeric mode:35"
  "keypad ENTER, application mode:1b 4f 4d" "keypad +, application mode:1b 4f 6b"
  "Home, tmux and screen:1b 5b 31 7e" "Home, xterm:1b 4f 48" "End, tmux and screen:1b 5b 34 7e"
  "End, xterm:1b 4f 46" "F1:1b 4f 50" "F5:1b 5b 31 35 7e" "F12:1b 5b 32 34 7e" "Shift+Tab:1b 5b 5a"
  "Ctrl+Left:1b 5b 31 3b 35 44" "an unknown sequence:1b 5b 32 30 32 7e" "the euro sign:e2 82 ac"
)
for case in "${menu_cases[@]}"; do
  what=${case%%:*}
  each clock_ready
  for term in "${terms[@]}"; do raw "$term" ${case#*:}; done
  for term in "${terms[@]}"; do
    on "$term"
    wait_for "MAIN MENU" 5
    expect_screen "Press a number"
    keys 1
  done
done
pass "from the clock screen every key opens the menu: ${#menu_cases[@]} keys under ${terms[*]}"

# An arrow split by a slow link after its first two bytes is still an arrow: Up moves the menu's marker
# from item 1 round to item 9, which keypad ENTER then runs.
each clock_ready
for term in "${terms[@]}"; do raw "$term" 6d; done
each wait_for "MAIN MENU" 5
for term in "${terms[@]}"; do raw "$term" 1b 5b; done
sleep 0.4
for term in "${terms[@]}"; do raw "$term" 41; done
sleep 0.3
for term in "${terms[@]}"; do raw "$term" 1b 4f 4d; done
each wait_for "Select one..." 5
each keys 4 Enter
each wait_for "Any key for MENU." 5
pass "an arrow split over two writes moves the marker, and keypad ENTER runs the marked item"

# Keypad digits and ENTER in the menu, in line entry and in the calculator (application mode).
each clock_ready
for term in "${terms[@]}"; do raw "$term" 6d; done
each wait_for "MAIN MENU" 5
for term in "${terms[@]}"; do raw "$term" 1b 4f 79; done  # keypad 9: the utilities
each wait_for "Select one..." 5
for term in "${terms[@]}"; do raw "$term" 1b 4f 72 1b 4f 4d; done  # keypad 2, keypad ENTER: the calculator
each wait_for "First Entry and function (+,-,*,/):" 5
for term in "${terms[@]}"; do raw "$term" 1b 4f 71 1b 4f 72 1b 4f 6a; done  # 1 2 *
each wait_for "Next Entry (then press ENTER):     ?" 5
for term in "${terms[@]}"; do raw "$term" 1b 4f 73 1b 4f 4d; done  # 3 ENTER
each wait_at 15 48 "=    36" 5
pass "keypad digits, * and ENTER in the menu, the utilities' line entry and the calculator: 12 * 3 = 36"

for term in "${terms[@]}"; do raw "$term" 1b; done
each wait_for "Any key for MENU." 5

# Line editing in the screen message's box: Home, End, Left, Delete, BACKSPACE, Ctrl-A, Ctrl-E, Ctrl-K and
# Ctrl-W within the line, ESC to clear it, and a character outside code page 437 typed as nothing.
message_in_box() {
  clock_ready
  keys m
  wait_for "MAIN MENU" 5
  keys 6
  wait_for "Type Message in box:" 5
}
each message_in_box
each keys world
for term in "${terms[@]}"; do raw "$term" e2 82 ac; done
each keys Home "hello " End '!!' BSpace Left DC C-a DC H C-e " junk" C-w BSpace Enter
each wait_for "Hello world" 5
each message_in_box
# ESC is alone only when nothing follows it at once, as when a person types it.
each keys "drop this" Escape
sleep 0.3
each keys keep Left Left C-k ep End " it" Enter
each wait_for "keep it" 5
each reject_screen "drop"
pass "line editing keys as the terminal sends them: Hello world, keep it"

# Keys typed while the window is too small do nothing, seen or unseen (but Esc, which test_terminal.sh
# follows).
on xterm-256color
tmx resize-window -t xterm-256color -x 70 -y 20
wait_for "Please enlarge the terminal"
keys m
sleep 0.3
keys 6
sleep 0.3
keys Enter
sleep 0.5
tmx resize-window -t xterm-256color -x 80 -y 25
wait_for "Any key for MENU."
sleep 1.2
reject_screen "MAIN MENU"
[ -s "$(dir_of)/.status" ] && fail "a key typed under the notice ended the program"
pass "keys typed under the enlarge notice are thrown away"

# Only a lone ESC is ESC: it ends every program.
for term in "${terms[@]}"; do raw "$term" 1b; done
for term in "${terms[@]}"; do
  on "$term"
  [ "$(wait_exit 5)" = 0 ] || fail "ESC: exit status"
done
pass "a lone ESC shows the exit screen and ends the program"
