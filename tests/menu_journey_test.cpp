// One user's session through the whole program on the test platform: the menu hands over to each
// command, the command's result shows on the clock screen, and ESC ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "support/test_platform.h"

namespace {
// Linear search is enough: callers ask whether a stage ran at least once, not when or how often.
bool ran(const std::vector<Stage>& trace, Stage stage) {
  return std::find(trace.begin(), trace.end(), stage) != trace.end();
}

// The stage returned by one run is the starting point of the next, and one state, directory and
// screen serve throughout, so the order of the steps matters.
TEST(MenuJourney, AlarmNotesMessageDateAndQuit) {
  TestPlatform t;
  ProgramState state;
  std::vector<Stage> trace;

  // The x leaves the clock screen, 4 picks the alarm item, and the rest answers its dialogue.
  t.keys.type_after(0.5, "x4y\r10:01\r\rWake up\r");
  t.keys.stop_after(150);
  Stage next = run_until_script_ends(Stage::start, state, t, &trace);
  EXPECT_TRUE(ran(trace, Stage::ring_alarm));
  EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 10:01Wake up\r\n");

  // After item 5 come choice 1, an empty date meaning today, one note and the closing star.
  t.keys.type_after(0.5, "x51\r\rBuy milk\r*\r");
  t.keys.stop_after(3);
  next = run_until_script_ends(next, state, t);
  EXPECT_EQ(t.dir.read("notepad.dat"), "03-01-2024\r\nBuy milk\r\n*\r\n");
  EXPECT_NE(t.find("Buy milk").first, 0) << "the notepad pane shows the new note";

  t.keys.type_after(0.5, "x6Back soon\r");
  t.keys.stop_after(3);
  next = run_until_script_ends(next, state, t);
  EXPECT_EQ(state.screen_message, "Back soon");
  EXPECT_NE(t.find("Back soon").first, 0);

  // Item 3 gets the date, then an empty second answer.
  t.keys.type_after(0.5, "x312-25-1995\r\r");
  t.keys.stop_after(3);
  next = run_until_script_ends(next, state, t);
  EXPECT_EQ(state.today.text(), "12-25-1995");
  EXPECT_EQ(state.facts.month, 12);

  t.keys.press_after(0.5, keys::escape);
  t.keys.stop_after(5);
  // Stages recorded by the first run would otherwise still count, and the check that the menu was
  // not visited could fail.
  trace.clear();
  EXPECT_EQ(run_until_script_ends(next, state, t, &trace), Stage::exit);
  EXPECT_TRUE(ran(trace, Stage::exit_screen));
  EXPECT_FALSE(ran(trace, Stage::main_menu));
  EXPECT_NE(t.find("Thank you for using the Corvane Almanac.").first, 0);
}
}  // namespace
