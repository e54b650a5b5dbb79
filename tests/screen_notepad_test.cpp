/*
 * Draws the notepad's lines onto a test console and reads the screen back. Each case sets the
 * lines and their count by hand, draws once, then compares text, colours and the row below the
 * pane. The scheme is advanced before the draw because the expected colours are taken from the
 * same state.
 */
#include <gtest/gtest.h>

#include "screen/frame.h"
#include "screen/notepad_pane.h"
#include "support/test_platform.h"

TEST(NotepadLines, ShowsAtMostSevenAndSkipsTheEndMarker) {
  // Nine characters more than the pane takes: the first 31 fill columns 5 to 35, and columns 36 to
  // 44 must stay blank.
  const std::string long_line(40, 'w');
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int count;
    std::vector<std::string> rows;  // rows 9 to 15 from column 5, 40 columns
  } cases[] = {
      {"three lines",
       {"Dentist 3pm", "Call Ann", "Buy milk", "*"},
       3,
       {"Dentist 3pm", "Call Ann", "Buy milk", "", "", "", ""}},
      {"nine lines", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*"}, 9, {"1", "2", "3", "4", "5", "6", "7"}},
      {"no block today", {""}, 0, {"", "", "", "", "", "", ""}},
      {"a long line is cut at the pane's edge", {long_line, "*"}, 1, {long_line.substr(0, 31), "", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state;
    advance_colour_scheme(state);
    state.notepad_lines = c.lines;
    state.notepad_count = c.count;
    draw_notepad_lines(state, t.console);
    for (int i = 0; i < 7; ++i) {
      const std::string& want = c.rows[i];
      EXPECT_EQ(t.row(9 + i, 5, 44), want + std::string(40 - want.size(), ' ')) << c.what << ", row " << 9 + i;
      if (!want.empty()) {
        EXPECT_EQ(t.cell(9 + i, 5).fg, state.scheme.scheme_fg) << c.what;
        EXPECT_EQ(t.cell(9 + i, 5).bg, state.scheme.box_bg) << c.what;
      }
    }
    // With nine notes, an eighth one would land on this row.
    EXPECT_EQ(t.row(16, 1, 80), std::string(80, ' ')) << c.what;
    EXPECT_EQ(state.notepad_count, c.count) << c.what << ": drawing changes nothing";
  }
}
