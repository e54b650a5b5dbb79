"""Reads `tmux capture-pane -p -e -N` from stdin and prints the colours of one cell.

usage: cells.py ROW COL    (both from 1)
prints "FG BG BLINK" with FG and BG as CGA colour numbers 0-15 and BLINK 0 or 1. A colour of the 256-colour
palette counts as the CGA colour whose nearest entry it is (ALMANAC_COLOURS=cga); any other entry, or a
direct RGB colour, as -1. With --palette the colours are the terminal's own numbers instead (0-255, and -1
for its default colours).
"""
import re
import sys

# ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white) to CGA order.
ANSI_TO_CGA = [0, 4, 2, 6, 1, 5, 3, 7]
# The nearest entries of the 256-colour palette to CGA colours 0-15.
CGA_ENTRIES = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
DEFAULT_FG, DEFAULT_BG = 7, 0
RAW = False
SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b[^\[]|\x1b\[[0-9;?]*[A-Za-z]")


def cga(index):
    if RAW:
        return index
    if index >= 16:
        return CGA_ENTRIES.index(index) if index in CGA_ENTRIES else -1
    return ANSI_TO_CGA[index & 7] + (8 if index >= 8 else 0)


class Attrs:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.blink = self.default_fg(), self.default_bg(), False, False

    # The terminal's own default colours: 7 on 0 as CGA numbers, -1 among the terminal's own numbers.
    def default_fg(self):
        return -1 if RAW else DEFAULT_FG

    def default_bg(self):
        return -1 if RAW else DEFAULT_BG

    def apply(self, params):
        codes = [int(p) if p else 0 for p in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 22:
                self.bold = False
            elif c == 5:
                self.blink = True
            elif c == 25:
                self.blink = False
            elif 30 <= c <= 37:
                self.fg = cga(c - 30)
            elif 90 <= c <= 97:
                self.fg = cga(c - 90 + 8)
            elif c == 39:
                self.fg = self.default_fg()
            elif 40 <= c <= 47:
                self.bg = cga(c - 40)
            elif 100 <= c <= 107:
                self.bg = cga(c - 100 + 8)
            elif c == 49:
                self.bg = self.default_bg()
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                value = cga(codes[i + 2])
                if c == 38:
                    self.fg = value
                else:
                    self.bg = value
                i += 2
            elif c in (38, 48) and i + 1 < len(codes) and codes[i + 1] == 2:
                i += 4
            i += 1

    def shown(self):
        fg = self.fg
        # An eight-colour terminal shows a bright foreground as bold.
        if self.bold and 0 <= fg < 8 and not RAW:
            fg += 8
        return fg, self.bg, int(self.blink)


def cells(text):
    attrs = Attrs()
    rows = []
    for line in text.split("\n"):
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                attrs.apply(m.group(1))
                pos = m.end()
                continue
            m = OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            row.append((line[pos],) + attrs.shown())
            pos += 1
        rows.append(row)
    return rows


def main():
    global RAW
    args = sys.argv[1:]
    if args and args[0] == "--palette":
        RAW = True
        args = args[1:]
    row, col = int(args[0]), int(args[1])
    rows = cells(sys.stdin.read())
    if row > len(rows):
        print(f"no cell at row {row}, column {col}", file=sys.stderr)
        return 1
    # Blanks at the end of a row are not captured when they are in the default colours, nor when the
    # terminal erased them in a colour (back_color_erase) and nothing was written after them.
    _, fg, bg, blink = rows[row - 1][col - 1] if col <= len(rows[row - 1]) else (" ",) + Attrs().shown()
    print(fg, bg, blink)
    return 0


if __name__ == "__main__":
    sys.exit(main())
