/*
 * Checks the message box alone and then the stage that uses it to set the screen message. The box
 * takes a line of any length into its target; the limit of 60 characters, the reason shown and the
 * new asking belong to the stage. Scripts that run out while the stage still waits for input end
 * in ScriptEnded, which leaves the screen as the user would see it at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/dispatcher.h"
#include "dialogue/message_box.h"
#include "menu/message_dialog.h"
#include "support/test_platform.h"

namespace {
TEST(MessageBox, ShadowBoxAndTypedTextStandWhereTheyBelong) {
  TestPlatform t;
  std::string target = "old";
  t.keys.type("Hi\r");
  enter_message_in_box(t.console, target);
  EXPECT_EQ(target, "Hi");
  EXPECT_EQ(t.find("Type Message in box:"), std::make_pair(9, 10));
  EXPECT_EQ(t.cell(9, 10).fg, 14);
  EXPECT_EQ(t.cell(9, 10).bg, 1);
  // The box is 60 columns wide, 10 to 69, on rows 10 to 12. Its shadow lies one row down and two
  // columns right, so (13, 12) is shadow and (13, 11) is still screen.
  struct {
    int row, col, bg;
  } cells[] = {
      {10, 10, 12}, {10, 69, 12}, {12, 10, 12}, {12, 69, 12},  // box
      {11, 70, 0},  {12, 71, 0},  {13, 12, 0},  {13, 71, 0},   // shadow beside and below
      {10, 70, 1},  {10, 71, 1},  {13, 11, 1},  {13, 72, 1},  {14, 12, 1}, {11, 9, 1}, {9, 72, 1},
  };
  for (const auto& c : cells) EXPECT_EQ(t.cell(c.row, c.col).bg, c.bg) << c.row << "," << c.col;
  EXPECT_EQ(t.row(11, 10, 11), "Hi");
  EXPECT_EQ(t.cell(11, 10).fg, 0);
  EXPECT_EQ(t.cell(11, 10).bg, 12);
  EXPECT_EQ(t.console.foreground(), 14);
  EXPECT_EQ(t.console.background(), 1);
  EXPECT_EQ(t.row(15), std::string(80, ' ')) << "no reason on a first asking";
}

TEST(MessageBox, StoresAnyLengthForTheCallerToJudge) {
  TestPlatform t;
  std::string target;
  const std::string long_text(75, 'q');
  t.keys.type(long_text + "\r");
  enter_message_in_box(t.console, target);
  EXPECT_EQ(target, long_text);
}

// Blanks and quotes are kept, an empty line clears the earlier message, and a new message also
// ends a ringing alarm.
TEST(ScreenMessage, StoresTheMessageExactlyAndRedraws) {
  struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"Back at 3, \"really\"\r", "Back at 3, \"really\""}, {"  two blanks first\r", "  two blanks first"}, {"\r", ""}};
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state;
    state.screen_message = "MESSAGE: earlier";
    state.alarm_ringing = true;
    t.keys.type(c.typed);
    EXPECT_EQ(run_stage(Stage::screen_message, state, t.platform), Stage::redraw_clock_screen);
    EXPECT_EQ(state.screen_message, c.message);
    EXPECT_FALSE(state.alarm_ringing);
  }
}

TEST(ScreenMessage, SixtyCharactersFitSixtyOneAskAgainInAnEmptyBox) {
  const std::string sixty(60, 's');
  TestPlatform t;
  ProgramState state;
  t.keys.type(sixty + "\r");
  EXPECT_EQ(run_stage(Stage::screen_message, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(state.screen_message, sixty);

  TestPlatform u;
  ProgramState other;
  u.keys.type(sixty + "x\r");
  EXPECT_THROW(run_stage(Stage::screen_message, other, u.platform), ScriptEnded);
  EXPECT_EQ(u.row(11, 10, 69), std::string(60, ' '));
  // The 61st character of the refused text belonged in column 70, outside the box, so that spot
  // must be restored too.
  EXPECT_EQ(u.row(11, 70, 71), "  ");
  EXPECT_EQ(u.find("Type Message in box:"), std::make_pair(9, 10));
  EXPECT_EQ(u.find("The message is longer than 60 characters."), std::make_pair(15, 10));
  EXPECT_EQ(u.cell(15, 10).fg, 14);
  EXPECT_EQ(u.cell(15, 10).bg, 1);
  // This run enters the stage from its beginning; it does not resume the interrupted one.
  u.keys.type("short\r");
  EXPECT_EQ(run_stage(Stage::screen_message, other, u.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(other.screen_message, "short");
}
}  // namespace
