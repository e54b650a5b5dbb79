/*
 * Checks the drawing of the clock screen, the menu box and the note entry box cell by cell. Each
 * test brings a state into a colour scheme, draws on a test console and compares characters and
 * colours with positions worked out from the box's corners. The state's modes decide which parts
 * are drawn, so the tests also look at places that must stay untouched. Where a test draws a
 * single pane, it clears the console itself first.
 */
#include <gtest/gtest.h>

#include "screen/frame.h"
#include "support/test_platform.h"

namespace {
// A box as it shows: the frame rectangle two columns wide at the sides and one row at top and
// bottom, the interior inside it, and the shadow two columns right of it and one row below.
struct Box {
  // All four edges belong to the box and count from 1. The tests fill them by position, so their
  // order matters.
  int top, left, bottom, right;
};

// Scans one row and three columns beyond the box: the extra row and the first two columns hold the
// shadow, and the third must already show the surroundings.
void expect_framed_box(const TestPlatform& t, Box b, const ColourScheme& s, int surround_bg, const char* what) {
  for (int row = b.top; row <= b.bottom + 1; ++row) {
    for (int col = b.left; col <= b.right + 3; ++col) {
      int bg = surround_bg;
      if (row <= b.bottom && col <= b.right) {
        // For the box from column 41 to 76 the frame takes 41, 42, 75 and 76, which leaves 43 to
        // 74, 32 columns, for the interior.
        const bool edge = row == b.top || row == b.bottom || col < b.left + 2 || col > b.right - 2;
        bg = edge ? s.frame_colour : s.box_bg;
      } else if (col <= b.right + 2 && row > b.top && col >= b.left + 2) {
        bg = 0;
      }
      // Stops this helper at the first wrong cell, so that one shifted box does not report
      // hundreds of them; the calling test goes on.
      ASSERT_EQ(t.cell(row, col).bg, bg) << what << " at row " << row << ", column " << col;
      // Shadow cells must be black on black, so that a character left under them cannot be seen.
      if (bg == 0) {
        EXPECT_EQ(t.cell(row, col).fg, 0) << what << " shadow at " << row << "," << col;
      }
    }
  }
}

// Colours are compared under blanks too, so padding in the text counts as part of what was drawn.
void expect_text(const TestPlatform& t, int row, int col, std::string_view text, int fg, int bg) {
  EXPECT_EQ(t.row(row, col, col + static_cast<int>(text.size()) - 1), text) << "row " << row;
  for (int c = col; c < col + static_cast<int>(text.size()); ++c) {
    EXPECT_EQ(t.cell(row, c).fg, fg) << text << " at column " << c;
    EXPECT_EQ(t.cell(row, c).bg, bg) << text << " at column " << c;
  }
}

// Reaches a scheme by advancing from the initial 0, as redraws do, so 1 and 2 give the two
// schemes. The date is fixed for the calendar and its heading.
ProgramState state_in_scheme(int scheme_number) {
  ProgramState state;
  state.today = "03-15-2024";
  state.facts.month = 3;
  state.facts.day = 15;
  state.facts.year = 2024;
  for (int i = 0; i < scheme_number; ++i) advance_colour_scheme(state);
  return state;
}
}  // namespace

TEST(ColourScheme, AlternatesOneTwoFromTheFirstRedraw) {
  const ColourScheme one{15, 1, 12, 11, 2}, two{14, 4, 1, 10, 13};
  ProgramState state;
  // Zero stands for no scheme chosen yet; the first step leads to 1, and from there the two
  // alternate.
  EXPECT_EQ(state.scheme_number, 0);
  for (int expected : {1, 2, 1, 2}) {
    advance_colour_scheme(state);
    const ColourScheme& want = expected == 1 ? one : two;
    const ColourScheme& s = state.scheme;
    EXPECT_EQ(state.scheme_number, expected);
    EXPECT_EQ(std::tie(s.scheme_fg, s.screen_bg, s.box_bg, s.frame_colour, s.time_bg),
              std::tie(want.scheme_fg, want.screen_bg, want.box_bg, want.frame_colour, want.time_bg));
  }
}

TEST(Frame, ClockScreenInBothSchemes) {
  for (int scheme : {1, 2}) {
    for (int notepad : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "scheme " << scheme << ", notepad " << notepad);
      TestPlatform t;
      ProgramState state = state_in_scheme(scheme);
      state.notepad_shown = notepad ? LeftPane::notepad : LeftPane::calendar;
      draw_clock_screen(state, t.console);
      const ColourScheme& s = state.scheme;

      // Title box: no frame, shadow in black two columns right and one row down.
      expect_text(t, 2, 30, "   Corvane Almanac   ", s.scheme_fg, s.box_bg);
      // The title box ends at column 50. Its shadow covers columns 51 and 52 beside it and 32 to
      // 52 below, and column 53 must be plain background.
      for (int col = 30; col <= 53; ++col) {
        EXPECT_EQ(t.cell(1, col).bg, col <= 50 ? s.box_bg : s.screen_bg) << col;
        EXPECT_EQ(t.cell(3, col).bg, col <= 50 ? s.box_bg : col <= 52 ? 0 : s.screen_bg) << col;
        EXPECT_EQ(t.cell(4, col).bg, col >= 32 && col <= 52 ? 0 : s.screen_bg) << col;
      }
      expect_framed_box(t, {6, 41, 16, 76}, s, s.screen_bg, "right box");
      expect_text(t, 7, 54, "Almanac", s.scheme_fg, s.box_bg);
      if (notepad) {
        expect_framed_box(t, {6, 2, 16, 37}, s, s.screen_bg, "notepad box");
        expect_text(t, 7, 17, "Notepad", s.scheme_fg, s.box_bg);
        // The rule under the heading fills the interior exactly, columns 4 to 35, and must not
        // touch the frame on either side.
        expect_text(t, 8, 4, std::string(32, '\xCD'), s.scheme_fg, s.box_bg);
      } else {
        // The calendar stands on the screen background: no box, no shadow.
        for (int row = 6; row <= 18; ++row)
          for (int col = 1; col <= 40; ++col) ASSERT_EQ(t.cell(row, col).bg, s.screen_bg) << row << "," << col;
        expect_text(t, 7, 16, "Mar 2024", s.scheme_fg, s.screen_bg);
      }
      EXPECT_EQ(t.cell(25, 80).bg, s.screen_bg);
      EXPECT_EQ(t.row(9, 46, 57), "Day of Week:") << "the panel ends the drawing";
    }
  }
}

TEST(Frame, LabelIsCentredWithTiesToEven) {
  // The column is 58 less half the label's length, with a half going to the even number: nine
  // letters give 53.5 and so 54, eleven give 52.5 and so 52. From 32 letters on it stays at 42.
  const struct {
    std::string label;
    int col;
  } cases[] = {
      {"", 54},  // no label: "Almanac"
      {"Calendar", 54},
      {"Calendars", 54},  // 53.5
      {"Tenletters", 53},
      {"Elevenchars", 52},  // 52.5
      {std::string(30, 'L'), 43},
      {std::string(32, 'L'), 42},
      // Cut to the box's 32 columns, as long as those stay.
      {std::string(40, 'L'), 42},
      {std::string(120, 'L'), 42},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = state_in_scheme(1);
    state.pane_label = c.label;
    state.pane_label_length = static_cast<int>(c.label.size());
    // Has to come before the drawing, as it puts the default into an empty label.
    settle_pane_label(state);
    draw_clock_screen(state, t.console);
    const std::string shown = (c.label.empty() ? "Almanac" : c.label).substr(0, 32);
    const int last = c.col + static_cast<int>(shown.size()) - 1;
    EXPECT_EQ(t.row(7, c.col, last), shown) << c.label;
    // The column after the last shown letter must hold no further one, which catches a long label
    // that was not cut.
    EXPECT_NE(t.cell(7, last + 1).ch, 'L') << c.label;
    if (c.col > 1) {
      EXPECT_EQ(t.cell(7, c.col - 1).ch, ' ') << c.label;
    }
    // The cut is made in the drawing alone; the state keeps the full label.
    EXPECT_EQ(state.pane_label, c.label.empty() ? "Almanac" : c.label);
  }
}

TEST(Frame, MenuModeDrawsOnlyTheHeadingAndTheMenuBox) {
  TestPlatform t;
  ProgramState state = state_in_scheme(2);
  const ColourScheme& s = state.scheme;
  t.console.colour(s.screen_bg, s.screen_bg);
  t.console.clear();
  // This mode turns the right box into the menu heading and box, and leaves out the title, the
  // calendar and the day panel.
  state.menu_mode = true;
  draw_right_box(state, t.console);
  expect_text(t, 2, 36, "MAIN MENU", s.scheme_fg, s.screen_bg);
  expect_framed_box(t, {4, 22, 16, 57}, s, s.screen_bg, "menu box");
  // The search gives row 0, column 0 for a text that is nowhere on the screen; real positions
  // start at 1.
  EXPECT_EQ(t.find("Almanac"), std::make_pair(0, 0));
  EXPECT_EQ(t.find("Day of"), std::make_pair(0, 0));
  EXPECT_EQ(t.find("Mar"), std::make_pair(0, 0));
  EXPECT_EQ(t.cell(1, 30).bg, s.screen_bg) << "no title box";
  EXPECT_EQ(t.cell(7, 75).bg, s.screen_bg) << "no right box";
}

TEST(Frame, NoteEntryBoxLeavesTheScreenAsTheCallerClearedIt) {
  TestPlatform t;
  ProgramState state = state_in_scheme(1);
  t.console.colour(1, 1);
  t.console.clear();
  state.notepad_shown = LeftPane::notepad;
  // With this set, the notepad pane is drawn as a single box at column 22 instead of the usual one
  // at column 2.
  state.note_box_mode = true;
  draw_left_pane(state, t.console);
  expect_framed_box(t, {6, 22, 14, 57}, state.scheme, 1, "note entry box");
  // The console is left in the box's own colours, so what is written next matches its interior.
  EXPECT_EQ(t.console.foreground(), state.scheme.scheme_fg);
  EXPECT_EQ(t.console.background(), state.scheme.box_bg);
  EXPECT_EQ(t.find("Notepad"), std::make_pair(0, 0));
  EXPECT_EQ(t.find("Day of"), std::make_pair(0, 0));
  // The usual notepad box would have its corner here; the cell must still show the caller's
  // colour.
  EXPECT_EQ(t.cell(6, 2).bg, 1);
}
