#!/usr/bin/env bash
# The colours a terminal is sent, read back from tmux: on a 256-colour terminal the CGA colours are the fixed
# palette entries nearest to them (ALMANAC_COLOURS=cga, the default), or the terminal's own 16 colours
# (ALMANAC_COLOURS=terminal); an 8-colour terminal shows bright text bold; any other setting is refused.
source "$(dirname "$0")/lib.sh"

# Cells of the first clock screen (scheme 1: 15 on 1, title 15 on 12, time 15 on 2, frame 11, shadow 0 on 0,
# the calendar in its heading): ROW COL FG BG as CGA numbers, FG "-" for a blank, which shows only its
# background.
cells=(
  "2 33 15 12"
  "3 7 15 2"
  "6 41 - 11"
  "17 46 - 0"
  "7 16 15 1"
  "1 1 - 1"
)
# The 256-colour palette entry of each CGA colour, and its number among the terminal's own 16.
cga_entry=(16 19 34 37 124 127 130 248 240 63 83 87 203 207 227 231)
ansi=(0 4 2 6 1 5 3 7)
own_number() { echo $((ansi[$1 & 7] + ($1 & 8))); }

check_cells() {
  local setting=$1 cell_line row col fg bg want_fg want_bg got
  for cell_line in "${cells[@]}"; do
    read -r row col fg bg <<<"$cell_line"
    if [ "$setting" = cga ]; then
      [ "$fg" = - ] || want_fg=${cga_entry[$fg]}; want_bg=${cga_entry[$bg]}
    else
      [ "$fg" = - ] || want_fg=$(own_number "$fg"); want_bg=$(own_number "$bg")
    fi
    got=$(cell "$row" "$col" --palette) || fail "cannot read row $row, column $col"
    set -- $got
    [ "$fg" = - ] && want_fg=$1
    [ "$1 $2" = "$want_fg $want_bg" ] ||
      fail "$setting: row $row, column $col is colour $1 on $2, expected $want_fg on $want_bg (CGA $fg on $bg)"
  done
}

start_almanac cga "FAKETIME=@2024-03-01 08:15:05" TERM=tmux-256color
wait_for "Any key for MENU."
wait_at 7 16 "Mar 2024"
check_cells cga
pass "256 colours, the default: the CGA colours are palette entries 16-255 (blue 19, green 34, light red 203)"
keys Escape
wait_exit >/dev/null

start_almanac terminal "FAKETIME=@2024-03-01 08:15:05" TERM=tmux-256color ALMANAC_COLOURS=terminal
wait_for "Any key for MENU."
wait_at 7 16 "Mar 2024"
check_cells terminal
pass "ALMANAC_COLOURS=terminal: the terminal's own 16 colours"
keys Escape
wait_exit >/dev/null

# tmux erases in the colour set, so there the painter erases the screen to its colour and writes only the
# cells that differ; screen-256color does not say so, so there every cell is written. tmux reports the
# same screen both ways, except the cells it erased that end a row, which it does not report at all.
start_almanac erased "FAKETIME=@2024-03-01 08:15:05" TERM=tmux-256color
start_almanac written "FAKETIME=@2024-03-01 08:15:05" TERM=screen-256color
for name in erased written; do
  on $name
  wait_for "Any key for MENU."
  wait_at 7 16 "Mar 2024"
  screen_colours >"$E2E_ROOT/$name.cells"
done
python3 -c '
import sys
sys.path.insert(0, sys.argv[1])
from cells import cells
erased, written = (cells(open(f).read()) for f in sys.argv[2:4])
reported = sum(len(row) for row in erased)
assert reported < sum(len(row) for row in written), "tmux reports every cell: nothing was erased in colour"
for r, row in enumerate(erased):
    for c, (ch, fg, bg, blink) in enumerate(row):
        want = written[r][c]
        # Two separate starts: the seconds of the time box (window rows 4-6) and the quotation (rows 21-24)
        # may differ.
        if 3 <= r <= 5 or 20 <= r <= 23:
            ch = want[0]
        same = ch == want[0] and bg == want[2] and (ch == " " or (fg, blink) == want[1::2])
        assert same, "window row %d, column %d: %r erased, %r written" % (r + 1, c + 1, (ch, fg, bg, blink), want)
' "$E2E_HERE" "$E2E_ROOT/erased.cells" "$E2E_ROOT/written.cells" || fail "the erased screen differs from the written one"
pass "a terminal that erases in colour gets an erase and the cells that differ; it shows the same screen"
for name in erased written; do
  on $name
  keys Escape
  wait_exit >/dev/null
done

start_almanac eight "FAKETIME=@2024-03-01 08:15:05" TERM=screen
wait_for "Any key for MENU."
wait_at 7 16 "Mar 2024"
expect_colour 2 33 15 4
expect_colour 3 7 15 2
expect_colour 7 16 15 1
pass "8 colours: bright text bold, bright backgrounds dark, whatever ALMANAC_COLOURS says"
keys Escape
wait_exit >/dev/null

start_almanac purple ALMANAC_COLOURS=purple
[ "$(wait_exit 5)" = 1 ] || fail "ALMANAC_COLOURS=purple: exit status $(wait_exit)"
wait_for "almanac: ALMANAC_COLOURS must be cga or terminal"
pass "an unknown ALMANAC_COLOURS: the reason on stderr, status 1"
