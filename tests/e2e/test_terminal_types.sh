#!/usr/bin/env bash
# The clock under the terminal types users set: each shows the screen with every text in its place and
# nothing of terminfo's padding on it, takes arrows and typing, and ends with Esc. A terminal that
# cannot move the cursor is refused at the start, with its reason.
source "$(dirname "$0")/lib.sh"

types=(vt100 vt220 linux screen xterm tmux-256color)
# The journey finds the screen in the window by the alternate screen, which vt100 and linux do not have.
E2E_SIZE=80x25
for type in "${types[@]}"; do
  start_almanac "$type" "FAKETIME=@2024-03-01 08:15:05" "TERM=$type"
done

for type in "${types[@]}"; do
  on "$type"
  wait_for "Any key for MENU."
  [ "$(window | sed -n 2p)" = "$(row_text 2 | sed 's/ *$//')" ] || fail "TERM=$type: the screen is not at the top left"
  at 2 30 "   Corvane Almanac   "
  at 7 16 "Mar 2024"
  at 9 46 "Day of Week:  Friday"
  at 23 59 "Esc to quit."
  # Padding such as $<5> printed as text would also push every row after it out of place.
  ! window | grep -qF '$<' || fail "TERM=$type: terminfo padding printed on the screen"
  keys Enter
  wait_for "MAIN MENU" 5
  keys Down Down Down Down Down Enter
  wait_for "Type Message in box:" 5
  type_line "Hello $type"
  wait_for "MESSAGE: Hello $type"
  ! window | grep -qF '$<' || fail "TERM=$type: terminfo padding printed on the screen"
  keys Escape
  [ "$(wait_exit 5)" = 0 ] || fail "TERM=$type: exit status $(wait_exit)"
  # Written again only onto a terminal whose own screen came back, so it is there once.
  shown=$(window | grep -c "Thank you for using the Corvane Almanac.")
  [ "$shown" = 1 ] || fail "TERM=$type: the exit screen is in the window $shown times: $(window)"
  expect_cooked_modes
  pass "TERM=$type: the screen in place, no padding shown, arrows, typing, Esc and the exit screen left once"
done

start_almanac dumb TERM=dumb
wait_for "EXITED 1" 5
expect_screen 'almanac: the terminal type "dumb" cannot move the cursor'
pass "TERM=dumb: refused with its reason, status 1"
