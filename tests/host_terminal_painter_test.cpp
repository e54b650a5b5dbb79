// The painter against a small terminal that understands the strings it is given: whatever it paints, the
// terminal ends up showing the grid, centred, with the surround untouched; and it writes little.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/terminal/screen_painter.h"
#include "host/terminal/terminal_colours.h"
#include "platform/cp437.h"
#include "support/ansi_terminal.h"

namespace {

// Just enough of a terminal for those strings: cells of a code point and a pen, late wrapping, erases
// in the background colour set (bce) or in the default one.
struct FakeTerminal {
  struct Shown {
    char32_t ch = U' ';
    Pen pen;
  };
  // Row and column count from 0 here, while ScreenGrid counts from 1. The column may equal
  // columns, which means the last cell of the line is written and the wrap is still to come.
  int lines, columns;
  std::vector<Shown> cells;
  Pen pen;
  int row = 0, col = 0;
  bool cursor_visible = true;
  bool background_erase = false;
  FakeTerminal(int l, int c, bool bce = false)
      : lines(l), columns(c), cells(static_cast<std::size_t>(l * c)), background_erase(bce) {}
  Shown& at(int r, int c) { return cells[static_cast<std::size_t>(r * columns + c)]; }

  // The ASSERTs in here leave only this function, so after a failure the rest of the bytes is not
  // applied.
  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        // Skips ESC and the "[" after it, then runs to the first letter, which ends the sequence:
        // "\x1b[?25l" gives the parameters "?25" and the final "l". The sequence must be complete
        // within the bytes of one call.
        std::size_t end = i + 2;
        while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
        control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      // One UTF-8 character.
      const auto lead = static_cast<unsigned char>(bytes[i]);
      // The lead byte gives the length, and the mask below keeps its payload bits. For C3 A9 the
      // length is 2 and the mask 0x1F, so 3 is kept, and (3 << 6) | 0x29 makes U+00E9.
      const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      char32_t ch = n == 1 ? lead : lead & (0x3F >> (n - 1));
      for (std::size_t k = 1; k < n; ++k) ch = (ch << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += n;
      // The wrap happens only when another character arrives. The bottom right cell can therefore
      // be written without scrolling; one character more there would move past the last line and
      // fail.
      if (col == columns) {
        col = 0;
        ASSERT_LT(++row, lines) << "the painter scrolled the screen";
      }
      ASSERT_LT(row, lines);
      at(row, col) = {ch, pen};
      ++col;
    }
  }

  void control(const std::string& params, char final) {
    std::vector<int> p;
    std::string number;
    // The added ";" closes the last number, so there is always at least one parameter: an empty
    // string gives {0} and "48;5;34" gives {48, 5, 34}. Other characters, such as the "?" of
    // "?25", are skipped.
    for (char c : params + ";") {
      if (c == ';') {
        p.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        number += c;
      }
    }
    // Positions arrive counted from 1, and a missing or zero one means 1. "3;12" becomes row 2,
    // column 11, and a bare "H" goes to the top left.
    if (final == 'H') {
      row = std::max(1, p[0]) - 1;
      col = p.size() > 1 ? std::max(1, p[1]) - 1 : 0;
    } else if (final == 'J' || final == 'K') {
      // Both erases run from the cursor to the end, of the screen for J and of the line for K, and
      // leave the cursor where it is. Only the background can carry over to the erased cells,
      // never bold, blink or reverse.
      Pen erased;
      if (background_erase) erased.bg = pen.bg;
      const int end = final == 'J' ? lines * columns : (row + 1) * columns;
      // With a wrap pending the column is one past the line. Without the limit, the erase would
      // start at the first cell of the next line instead of at the last cell of this one.
      for (int at = row * columns + std::min(col, columns - 1); at < end; ++at)
        cells[static_cast<std::size_t>(at)] = {U' ', erased};
    } else if (final == 'm') {
      // Parameters apply in order, and an empty "m" arrives as {0}, which resets the pen.
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) pen = Pen{};
        if (p[k] == 1) pen.bold = true;
        if (p[k] == 5) pen.blink = true;
        if (p[k] == 7) pen.reverse = true;
        if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size()) {
          (p[k] == 38 ? pen.fg : pen.bg) = p[k + 2];
          // Steps over the 5 and the colour number as well; otherwise the 5 in "48;5;7" would set
          // blink and the 7 reverse.
          k += 2;
        }
      }
    } else if (final == 'l' || final == 'h') {
      cursor_visible = final == 'h';
    }
  }

  // Every cell of the grid as the painter's colour mode draws it; a blank's foreground never shows.
  void expect_shows(const ScreenGrid& grid, ColourMode mode, int top, int left) {
    for (int r = 0; r < lines; ++r) {
      for (int c = 0; c < columns; ++c) {
        const Shown& got = at(r, c);
        // In a terminal smaller than the grid, the loops end at the terminal's edge, so the grid's
        // cells beyond it are not compared.
        const bool inside = r >= top && r < top + screen_rows && c >= left && c < left + screen_columns;
        if (!inside) {
          ASSERT_EQ(got.ch, U' ') << "surround " << r << "," << c;
          ASSERT_EQ(got.pen.bg, -1) << "surround " << r << "," << c;
          continue;
        }
        const Cell& want = grid.at(r - top + 1, c - left + 1);
        const Pen pen = pen_for(mode, want.fg, want.bg, want.blink);
        ASSERT_EQ(got.ch, cp437_to_unicode(want.ch)) << "row " << r - top + 1 << " column " << c - left + 1;
        ASSERT_EQ(got.pen.bg, pen.bg) << "row " << r - top + 1 << " column " << c - left + 1;
        ASSERT_EQ(got.pen.reverse, pen.reverse);
        // The background and reverse are checked for blanks too, because they show there. The
        // whole pen matters only where a character is drawn.
        if (want.ch != ' ') {
          ASSERT_EQ(got.pen, pen) << "row " << r - top + 1 << " column " << c - left + 1;
        }
      }
    }
  }
};

// A screen of boxes like the clock's: a background, boxes with shadows, text and box characters.
ScreenGrid boxes_screen(int screen_bg, int box_bg, int fg) {
  ScreenGrid grid;
  grid.fill(Cell{' ', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(screen_bg), false});
  // The box covers rows 6-16 and columns 41-76. Its shadow is two columns wide at 77-78 and lies
  // one row lower, on rows 7-17.
  for (int row = 6; row <= 16; ++row) {
    for (int col = 41; col <= 76; ++col) grid.at(row, col) = Cell{' ', 0, static_cast<std::uint8_t>(box_bg), false};
    grid.at(row + 1, 77) = grid.at(row + 1, 78) = Cell{' ', 0, 0, false};
  }
  const std::string text = "Day of Week:  Friday";
  for (std::size_t i = 0; i < text.size(); ++i) {
    grid.at(9, 46 + static_cast<int>(i)) =
        Cell{static_cast<unsigned char>(text[i]), 15, static_cast<std::uint8_t>(box_bg), false};
  }
  // Only the character is set, so the line keeps the colours of the screen behind it.
  for (int col = 3; col <= 34; ++col) grid.at(9, col).ch = 205;
  const std::string time = " 8:15:05 am ";
  for (std::size_t i = 0; i < time.size(); ++i)
    grid.at(3, 5 + static_cast<int>(i)) = Cell{static_cast<unsigned char>(time[i]), 15, 2, false};
  return grid;
}

struct TerminalSize {
  ColourMode mode;
  int lines, columns;
  bool bce = false;
};

// Holds no state: each set of parameters runs as a test of its own, with a new painter and
// terminal.
class Painting : public ::testing::TestWithParam<TerminalSize> {};

TEST_P(Painting, TheTerminalShowsEveryGridThroughRandomChanges) {
  const TerminalSize setup = GetParam();
  // The same bce goes to the painter's strings and to the terminal, so what the painter expects of
  // an erase is what the terminal does.
  ScreenPainter painter(ansi_strings(setup.bce), setup.mode);
  painter.reset(setup.lines, setup.columns);
  FakeTerminal terminal(setup.lines, setup.columns, setup.bce);
  // The margins are halved and rounded down: 30 x 100 gives top 2 and left 10, 31 x 101 gives 3
  // and 10. A terminal smaller than the grid gets 0, the top left part.
  const int top = std::max(0, (setup.lines - screen_rows) / 2),
            left = std::max(0, (setup.columns - screen_columns) / 2);
  // The fixed seed gives the same run each time, so a failing round can be repeated.
  std::mt19937 random(7);
  ScreenGrid grid = boxes_screen(1, 12, 15);
  for (int round = 0; round < 60; ++round) {
    // The terminal keeps its cells from round to round and sees nothing but the returned strings.
    // A changed cell that the painter passes over stays wrong on it and fails the comparison.
    terminal.feed(painter.paint(grid, 5, 9, round % 3 == 0));
    terminal.expect_shows(grid, setup.mode, top, left);
    ASSERT_EQ(terminal.cursor_visible, round % 3 == 0);
    // The cursor was asked for at row 5, column 9, which is 4 and 8 counted from 0. Its position
    // is checked only when it is visible.
    if (round % 3 == 0) {
      ASSERT_EQ(std::pair(terminal.row, terminal.col), std::pair(top + 4, left + 8));
    }
    // Whole new screens now and then, which an erase may draw.
    if (round % 10 == 9) grid = boxes_screen(round % 20 == 9 ? 4 : 1, round % 20 == 9 ? 1 : 12, 14);
    // These screens come at rounds 4, 14 and so on, between those of rounds 9, 19 and so on. The
    // random changes below are made on top of them before the next paint.
    if (round % 10 == 4) grid = boxes_screen(0, 7, 15);
    const int changes = static_cast<int>(random() % 40);
    for (int n = 0; n < changes; ++n) {
      Cell& cell =
          grid.at(1 + static_cast<int>(random() % screen_rows), 1 + static_cast<int>(random() % screen_columns));
      // About a third of the changed cells become blanks, whose foreground must not matter. The
      // others take any of the 256 codes, the control codes below 32 included, which must arrive
      // as printable code points and not as bytes the terminal acts on.
      cell.ch = static_cast<unsigned char>(random() % 3 == 0 ? ' ' : random() % 256);
      cell.fg = static_cast<std::uint8_t>(random() % 16);
      cell.bg = static_cast<std::uint8_t>(random() % 16);
      cell.blink = random() % 7 == 0;
    }
  }
}

// The sizes cover an exact fit, margins on all sides, margins only left and right (25 x 100) and
// only above and below (31 x 80), and odd differences.
INSTANTIATE_TEST_SUITE_P(
    Modes, Painting,
    ::testing::Values(TerminalSize{ColourMode::cga, 25, 80}, TerminalSize{ColourMode::cga, 30, 100},
                      TerminalSize{ColourMode::sixteen, 31, 101}, TerminalSize{ColourMode::eight, 25, 80},
                      TerminalSize{ColourMode::none, 26, 81}, TerminalSize{ColourMode::none, 25, 80},
                      TerminalSize{ColourMode::cga, 25, 80, true}, TerminalSize{ColourMode::cga, 30, 100, true},
                      TerminalSize{ColourMode::cga, 25, 100, true}, TerminalSize{ColourMode::sixteen, 31, 80, true},
                      TerminalSize{ColourMode::eight, 25, 80, true},
                      // A window of 24 lines shows rows 1-24; a small one, for add-event mode, the top left part.
                      TerminalSize{ColourMode::cga, 24, 80}, TerminalSize{ColourMode::cga, 24, 80, true},
                      TerminalSize{ColourMode::sixteen, 24, 101, true}, TerminalSize{ColourMode::cga, 14, 45},
                      TerminalSize{ColourMode::cga, 14, 45, true}));

TEST(Painting, ASecondsUpdateIsOneMoveAndTheDigitsWithNoColour) {
  for (const bool bce : {false, true}) {
    SCOPED_TRACE(bce ? "background colour erase" : "erase to the default colours");
    ScreenPainter painter(ansi_strings(bce), ColourMode::cga);
    painter.reset(25, 80);
    ScreenGrid grid = boxes_screen(1, 12, 15);
    // The result is dropped because only the painter's record of what is shown matters here. The
    // same grid again must then give nothing at all, not even the hiding of the cursor.
    painter.paint(grid, 1, 1, false);
    EXPECT_EQ(painter.paint(grid, 1, 1, false), "");
    // The first update after a whole screen may set the time's colours; they then stay set.
    grid.at(3, 12).ch = '6';
    // The bound is one background, one foreground, one move and one digit. It is a length, so the
    // order of the two colours is left open.
    EXPECT_LE(painter.paint(grid, 1, 1, false).size(), std::string("\x1b[48;5;34m\x1b[38;5;231m\x1b[3;12H6").size());
    grid.at(3, 12).ch = '7';
    EXPECT_EQ(painter.paint(grid, 1, 1, false), "\x1b[3;12H7");
    // Two changed cells side by side in the same colours share one move: the cursor goes to column
    // 11 and both digits follow.
    grid.at(3, 11).ch = '1';
    grid.at(3, 12).ch = '0';
    EXPECT_EQ(painter.paint(grid, 1, 1, false), "\x1b[3;11H10");
    // A blank whose foreground changes looks the same, and costs nothing.
    grid.at(1, 1).fg = 3;
    EXPECT_EQ(painter.paint(grid, 1, 1, false), "");
  }
}

TEST(Erasing, ASchemeSwitchOnATerminalThatErasesInColourIsAnEraseAndTheBoxes) {
  ScreenPainter painter(ansi_strings(true), ColourMode::cga);
  painter.reset(25, 80);
  FakeTerminal terminal(25, 80, true);
  terminal.feed(painter.paint(boxes_screen(1, 12, 15), 1, 1, false));
  const ScreenGrid next = boxes_screen(4, 1, 14);
  const std::string out = painter.paint(next, 1, 1, false);
  terminal.feed(out);
  terminal.expect_shows(next, ColourMode::cga, 0, 0);
  // 124 is the palette entry of colour 4, the new screen background. It has to be set before the
  // erase, which fills with the background current at that moment.
  EXPECT_NE(out.find("\x1b[48;5;124m\x1b[H\x1b[J"), std::string::npos) << "an erase to the new screen colour";
  // The grid has 2000 cells and each one written takes at least a byte, so this bound rules out a
  // full repaint.
  EXPECT_LT(out.size(), 1000u);
}

TEST(Painting, ASchemeSwitchSetsEachColourOnceAndNeverRepaintsWhatLooksTheSame) {
  ScreenPainter painter(ansi_strings(), ColourMode::cga);
  painter.reset(25, 80);
  painter.paint(boxes_screen(1, 12, 15), 1, 1, false);
  const std::string out = painter.paint(boxes_screen(4, 1, 14), 1, 1, false);
  std::size_t backgrounds = 0;
  // Counts every place where a background is set. The search goes on one past the last match, so
  // no match is counted twice.
  for (std::size_t at = out.find("\x1b[48;5;"); at != std::string::npos; at = out.find("\x1b[48;5;", at + 1))
    ++backgrounds;
  // The screen's and the box's new colours; the shadows and the time box keep theirs and are not written.
  EXPECT_EQ(backgrounds, 2u) << out;
  // 16 is the palette entry of colour 0, the shadow's background, which is the same in both
  // schemes.
  EXPECT_EQ(out.find("\x1b[48;5;16m"), std::string::npos);
  EXPECT_LT(out.size(), 2300u);
}

// A terminal with back_color_erase fills an erase with the background set: a screen of one colour is one
// erase, where any other terminal gets every cell written.
TEST(Erasing, AScreenOfOneColourIsOneEraseOnlyWhereTheTerminalErasesInThatColour) {
  ScreenGrid blue;
  blue.fill(Cell{' ', 15, 1, false});
  {
    ScreenPainter painter(ansi_strings(true), ColourMode::cga);
    painter.reset(25, 80);
    FakeTerminal terminal(25, 80, true);
    const std::string out = painter.paint(blue, 1, 1, false);
    // The whole output in order: reset the pen, set colour 1 as background, go home, erase to the
    // end, hide the cursor. No cell is written.
    EXPECT_EQ(out, "\x1b[m\x1b[48;5;19m\x1b[H\x1b[J\x1b[?25l");
    terminal.feed(out);
    terminal.expect_shows(blue, ColourMode::cga, 0, 0);
  }
  {
    ScreenPainter painter(ansi_strings(false), ColourMode::cga);
    painter.reset(25, 80);
    FakeTerminal terminal(25, 80, false);
    const std::string out = painter.paint(blue, 1, 1, false);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the clear.
    EXPECT_EQ(out.rfind("\x1b[m\x1b[H\x1b[J", 0), 0u) << "the clear comes first, in the default colours";
    EXPECT_GE(out.size(), std::size_t{screen_rows * screen_columns});
    terminal.feed(out);
    terminal.expect_shows(blue, ColourMode::cga, 0, 0);
  }
  // Where only the default background can be erased to, a screen of it needs no more than the clear.
  ScreenGrid black;
  black.fill(Cell{' ', 7, 0, false});
  ScreenPainter plain(ansi_strings(false), ColourMode::none);
  plain.reset(25, 80);
  FakeTerminal terminal(25, 80, false);
  // The blue screen goes first, so the black one is painted as a change to a terminal in use and
  // not as the first paint after a reset.
  terminal.feed(plain.paint(blue, 1, 1, false));
  const std::string out = plain.paint(black, 1, 1, false);
  EXPECT_LT(out.size(), 20u) << out;
  terminal.feed(out);
  terminal.expect_shows(black, ColourMode::none, 0, 0);
}

TEST(Erasing, InALargerTerminalTheEraseStaysInsideTheScreenAndTheSurroundKeepsTheDefault) {
  ScreenPainter painter(ansi_strings(true), ColourMode::cga);
  painter.reset(30, 100);
  FakeTerminal terminal(30, 100, true);
  // The lambda is called at once, which lets the grid be const although it is filled in a loop.
  const ScreenGrid wait = [] {
    ScreenGrid grid;
    const std::string text = "Wait...";
    for (std::size_t i = 0; i < text.size(); ++i)
      grid.at(11, 36 + static_cast<int>(i)).ch = static_cast<unsigned char>(text[i]);
    return grid;
  }();
  const std::string first = painter.paint(wait, 1, 1, false);
  terminal.feed(first);
  // The grid lies at top 2, left 10. Both erases run on to the terminal's right edge, past the
  // screen's last column, so any colour they leave there fails the check of the surround for
  // background -1.
  terminal.expect_shows(wait, ColourMode::cga, 2, 10);
  EXPECT_LT(first.size(), 700u);
  const ScreenGrid clock = boxes_screen(1, 12, 15);
  const std::string next = painter.paint(clock, 1, 1, false);
  terminal.feed(next);
  terminal.expect_shows(clock, ColourMode::cga, 2, 10);
  EXPECT_LT(next.size(), 1600u);
}

TEST(Painting, ATooSmallTerminalGetsTheNoticeAndThenTheWholeScreen) {
  ScreenPainter painter(ansi_strings(), ColourMode::cga);
  painter.reset(20, 70);
  EXPECT_FALSE(painter.holds({24, 80}));
  FakeTerminal small(20, 70);
  small.feed(painter.paint(boxes_screen(1, 12, 15), 1, 1, false));
  // The notice comes after a painted screen, so the blanks expected below also prove that the
  // screen behind it is gone. The third line is 75 characters for 70 columns, to test the cut.
  small.feed(painter.notice({"Please enlarge", "It is 70 x 20 now.", std::string(75, 'x')}));
  // Reads characters from the small terminal, with row and column counted from 0.
  const auto shown = [&](int row, int first, int count) {
    std::u32string text;
    for (int col = first; col < first + count; ++col) text += small.at(row, col).ch;
    return text;
  };
  EXPECT_EQ(shown(0, 0, 15), U"Please enlarge ");
  EXPECT_EQ(shown(1, 0, 19), U"It is 70 x 20 now. ");
  EXPECT_EQ(shown(2, 69, 1), U"x") << "a line longer than the window is cut at its edge";
  // The cursor is still on the third line: a 71st character would have wrapped it to row 3.
  EXPECT_EQ(small.row, 2) << "and does not wrap";
  EXPECT_EQ(shown(5, 0, 70), std::u32string(70, U' ')) << "the screen behind is cleared";
  // The terminal that follows is new and blank, so the reset must make the painter forget what it
  // has drawn; anything it still took as shown would be missing there. A size exactly as large as
  // asked for counts as enough.
  painter.reset(24, 80);
  ASSERT_TRUE(painter.holds({24, 80}));
  FakeTerminal terminal(24, 80);
  const ScreenGrid grid = boxes_screen(1, 12, 15);
  terminal.feed(painter.paint(grid, 1, 1, false));
  terminal.expect_shows(grid, ColourMode::cga, 0, 0);
}

ScreenGrid with_text(std::initializer_list<std::pair<int, int>> marks) {
  ScreenGrid grid;
  grid.fill(Cell{' ', 14, 1, false});
  for (const auto& [row, col] : marks) grid.at(row, col).ch = 'x';
  return grid;
}

TEST(NeededSize, TheWholeScreenNeedsItsFirst24RowsAScreenOfTextOnlyWhatHoldsTextAndTheCursor) {
  struct Case {
    const char* name;
    ScreenGrid grid;
    ScreenExtent extent;
    int cursor_row, cursor_col;
    bool cursor_visible;
    WindowSize needed;
  };
  // Rows and columns are measured separately: marks at (10, 43) and (15, 12) need 15 lines and 43
  // columns, though no cell at (15, 43) holds text. Row 25 is left out for the whole screen but
  // counts for text.
  const Case cases[] = {
      {"whole, blank", ScreenGrid(), ScreenExtent::whole_screen, 1, 1, false, {24, 80}},
      {"whole, text on row 25", with_text({{25, 80}}), ScreenExtent::whole_screen, 1, 1, true, {24, 80}},
      {"text, the farthest row and column from different cells",
       with_text({{10, 43}, {15, 12}}),
       ScreenExtent::text,
       1,
       1,
       false,
       {15, 43}},
      {"text, a blank background counts for nothing", with_text({{3, 5}}), ScreenExtent::text, 1, 1, false, {3, 5}},
      {"text, the cursor beyond the text", with_text({{10, 43}}), ScreenExtent::text, 13, 50, true, {13, 50}},
      {"text, a hidden cursor needs no room", with_text({{10, 43}}), ScreenExtent::text, 13, 50, false, {10, 43}},
      {"text, the bottom right cell", with_text({{25, 80}}), ScreenExtent::text, 1, 1, false, {25, 80}},
      {"text, nothing at all", ScreenGrid(), ScreenExtent::text, 1, 1, false, {0, 0}},
  };
  for (const Case& c : cases) {
    const WindowSize got = needed_size(c.grid, c.extent, c.cursor_row, c.cursor_col, c.cursor_visible);
    EXPECT_EQ(got, c.needed) << c.name << ": " << got.columns << " x " << got.lines;
  }
}

TEST(CgaPalette, EachColourIsTheNearestFixedEntryNeverOneAThemeRemaps) {
  // The index is the CGA colour number. Entries 16-231 of the 256 colours are a cube, 16 + 36r +
  // 6g + b, and the greys follow. Brown, colour 6, is 16 + 36 * 3 + 6 * 1 + 0 = 130. Entries 0-15
  // are the ones themes change, so none of them appears.
  const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(cga_palette_index(colour), expected[colour]) << colour;
}

TEST(CgaPalette, TheSettingChoosesOnlyWhereTheTerminalHas256Colours) {
  struct Case {
    int colours;
    const char* setting;
    bool accepted;
    ColourMode mode;
  };
  const Case cases[] = {
      {256, "", true, ColourMode::cga},
      {256, "cga", true, ColourMode::cga},
      {256, "terminal", true, ColourMode::sixteen},
      {16, "", true, ColourMode::sixteen},
      {16, "cga", true, ColourMode::sixteen},
      {8, "cga", true, ColourMode::eight},
      {0, "", true, ColourMode::none},
      {256, "purple", false, ColourMode::none},
  };
  for (const Case& c : cases) {
    ColourMode mode = ColourMode::none;
    EXPECT_EQ(choose_colour_mode(c.colours, c.setting, mode), c.accepted) << c.colours << " " << c.setting;
    // A refused setting is checked only for the refusal; the mode in its row is not compared.
    if (c.accepted) {
      EXPECT_EQ(mode, c.mode) << c.colours << " " << c.setting;
    }
  }
}

}  // namespace
