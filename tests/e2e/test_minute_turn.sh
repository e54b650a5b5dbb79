#!/usr/bin/env bash
# The turn of an ordinary minute: second 59 is shown, the minute beep sounds and the whole screen is drawn
# again in the other colour scheme, with the same quotation. Alongside, "NT" silences tick and beep.
source "$(dirname "$0")/lib.sh"

beep_wav="$E2E_ROOT/minute.wav"
silent_wav="$E2E_ROOT/silent.wav"
start_almanac silent "FAKETIME=@2024-03-01 10:20:54" "ALMANAC_SOUND=wav:$silent_wav" -- enter
# Ten seconds before the turn, so that the first scheme is still up for its checks on a loaded machine.
start_almanac minute "FAKETIME=@2024-03-01 10:20:50" "ALMANAC_SOUND=wav:$beep_wav"
wait_for "10:20:5"
expect_colour 1 1 - 1
expect_colour 2 33 15 12
expect_colour 3 5 15 2
expect_colour 6 41 11 11
expect_colour 7 16 15 1
quote=$(row_text 20)
wait_for "10:20:59 am" 12
pass "second 59 is shown"

wait_for "10:21:0" 4
# A blank shows only its background (and one the terminal erased to has no foreground at all).
background_at() {
  local got
  got=$(cell "$1" "$2")
  E2E_SEEN="it has $got"
  set -- $got "$3"
  [ "$2" = "$4" ]
}
eventually 4 "the screen was not drawn again in the second scheme" background_at 1 1 4
expect_colour 2 33 14 1
expect_colour 3 5 14 13
expect_colour 3 64 14 13
expect_colour 6 41 10 10
expect_colour 8 44 - 1
expect_colour 7 16 14 4
expect_colour 17 46 0 0
at 7 16 "Mar 2024"
[ "$(row_text 20)" = "$quote" ] || fail "an ordinary minute changed the quotation"
pass "the minute's turn redraws in the second scheme"

beeps=$(wav count "$beep_wav" 0.02 1010)
[ "$beeps" = 1 ] || fail "$beeps minute beeps of 1010 Hz:
$(wav notes "$beep_wav")"
# Besides the bell at the start (0.1 s) and the beep, the ticks of the seconds (5.5 ms each) sounded.
heard=$(wav seconds "$beep_wav")
python3 -c "import sys; sys.exit(0 if $heard >= 0.1 + 0.0275 + 4 * 0.0055 else 1)" ||
  fail "only $heard s of sound in 12 seconds and a minute's turn: no ticks"
pass "one minute beep and the ticks"
keys Escape
wait_exit >/dev/null

# "NT", here inside the word "enter": only the bell at the start sounded.
on silent
expect_colour 1 1 14 4
heard=$(wav seconds "$silent_wav")
python3 -c "import sys; sys.exit(0 if abs($heard - 0.1) < 0.002 else 1)" ||
  fail "$heard s of sound with NT:
$(wav notes "$silent_wav")"
pass "NT: no tick and no minute beep"
keys Escape
wait_exit >/dev/null
