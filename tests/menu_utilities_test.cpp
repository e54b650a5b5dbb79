/*
 * Feeds typed answers to the utilities menu through run_stage and checks which stage each one
 * leads to, then what is left on the screen. The answer is read as a number and asked for again
 * until it is one, so a script has to end with a number or a bare ENTER.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/dispatcher.h"
#include "menu/utilities_menu.h"
#include "support/test_platform.h"

namespace {
TEST(UtilitiesMenu, AnswersStartTheirUtilityOrGoBackToTheClock) {
  // The value counts, not the text: "02" is 2 and " 3 " is 3, while 1.5 matches no utility. "x"
  // and "1,2" are refused, so the line typed after them decides.
  struct {
    const char* typed;
    Stage expected;
  } cases[] = {{"1\r", Stage::countdown_timer},      {"2\r", Stage::calculator},
               {"02\r", Stage::calculator},          {" 3 \r", Stage::phone_dialer},
               {"\r", Stage::redraw_clock_screen},   {"0\r", Stage::redraw_clock_screen},
               {"4\r", Stage::redraw_clock_screen},  {"1.5\r", Stage::redraw_clock_screen},
               {"-1\r", Stage::redraw_clock_screen}, {"x\r2\r", Stage::calculator},
               {"1,2\r3\r", Stage::phone_dialer}};
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state;
    t.keys.type(c.typed);
    EXPECT_EQ(run_stage(Stage::utilities_menu, state, t.platform), c.expected) << c.typed;
    EXPECT_TRUE(t.keys.empty());
  }
}

TEST(UtilitiesMenu, ScreenInFixedColoursLeftForTheUtility) {
  TestPlatform t;
  ProgramState state;
  state.scheme = ColourScheme{14, 4, 1, 10, 13};
  t.keys.type("x\r4\r");
  run_stage(Stage::utilities_menu, state, t.platform);
  EXPECT_EQ(t.find("Select one..."), std::make_pair(10, 20));
  EXPECT_EQ(t.find("1  Countdown Timer"), std::make_pair(11, 25));
  EXPECT_EQ(t.find("2  Calculator"), std::make_pair(12, 25));
  EXPECT_EQ(t.find("3  Phone Dialer"), std::make_pair(13, 25));
  EXPECT_EQ(t.row(14, 25, 27), "? x");
  EXPECT_EQ(t.find("Redo from start"), std::make_pair(15, 1));
  EXPECT_EQ(t.cell(10, 20).fg, 14);
  EXPECT_EQ(t.cell(10, 20).bg, 1);
  EXPECT_EQ(t.cell(25, 80).bg, 1);
  // The colours stay set on the console after the stage ends, so the next text printed takes them
  // over.
  EXPECT_EQ(t.console.foreground(), 14);
  EXPECT_EQ(t.console.background(), 1);
}
}  // namespace
