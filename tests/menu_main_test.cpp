/*
 * Runs the main menu and the stages reached directly from it one at a time against scripted keys,
 * then checks the stage handed back, the program state and single screen cells. Most tests start
 * from menu_state, queue their keys before the call, since the menu blocks until a key arrives,
 * and read the screen afterwards. Where the marker's own values matter, main_menu is called
 * directly with a MenuMarker; elsewhere run_stage goes through the dispatcher. Rows and columns
 * count from 1, and a text that is not found gives the position 0,0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "menu/main_menu.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {
// Both signs lie above 127 and turn negative where char is signed, so comparisons with a screen
// cell go through unsigned char.
constexpr char marker = static_cast<char>(175);
constexpr char alarm_sign = static_cast<char>(224);

// The second colour scheme, so that every colour checked comes from the scheme and not a constant.
ProgramState menu_state() {
  ProgramState state;
  state.today = "03-01-2024";
  // In the checks below 14 shows up as the text colour, 4 as the cleared screen, 1 as the inside
  // of the box and 10 as its frame.
  state.scheme = ColourScheme{14, 4, 1, 10, 13};
  // A key that is neither empty nor ESC, so open_main_menu would go on to the menu; tests of other
  // keys overwrite it.
  state.clock_key = "x";
  return state;
}

// Scans column 26 from top to bottom and gives the row of the marker, or 0 if there is none. A
// second marker, such as one left behind by an arrow key, fails the test here.
int marker_row(const TestPlatform& t) {
  int found = 0;
  for (int r = 1; r <= screen_rows; ++r)
    if (t.cell(r, 26).ch == static_cast<unsigned char>(marker)) {
      EXPECT_EQ(found, 0) << "a second marker on row " << r;
      found = r;
    }
  return found;
}

// One key sequence with the stage it must lead to. Item n stands on row n + 5, so a marked_row of
// 7 means item 2.
struct KeyCase {
  const char* name;
  std::vector<std::string> keys;
  Stage expected;
  int marked_row;  // where the marker stands when the item runs
};

class MenuKeys : public ::testing::TestWithParam<KeyCase> {};

// The empty key queue at the end shows that ignored keys were read and dropped, and that a digit
// needed no ENTER after it.
TEST_P(MenuKeys, RunTheItemAndLeaveTheMarkerWhereItWas) {
  const KeyCase& c = GetParam();
  TestPlatform t;
  ProgramState state = menu_state();
  for (const std::string& key : c.keys) t.keys.press(key);
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), c.expected);
  EXPECT_EQ(marker_row(t), c.marked_row);
  EXPECT_FALSE(state.menu_mode);
  EXPECT_TRUE(t.keys.empty());
}

// Ten downs are sent in the case that comes round again: nine lead from item 1 back to item 1, and
// the tenth marks item 2 on row 7. In the digit case the marker stays on row 7 while item 5 runs,
// because a digit does not move it.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(
        KeyCase{"EnterAtOnceRunsItemOne", {keys::enter}, Stage::redraw_clock_screen, 6},
        KeyCase{"UpFromOneWrapsToNine", {keys::up, keys::enter}, Stage::utilities_menu, 14},
        KeyCase{"DownFromNineWrapsToOne", {keys::up, keys::down, keys::enter}, Stage::redraw_clock_screen, 6},
        KeyCase{"NineDownsComeRoundAgain",
                {keys::down, keys::down, keys::down, keys::down, keys::down, keys::down, keys::down, keys::down,
                 keys::down, keys::down, keys::enter},
                Stage::command_shell,
                7},
        KeyCase{"TwoUpsMarkEight", {keys::up, keys::up, keys::enter}, Stage::toggle_pane, 13},
        KeyCase{"DigitRunsAtOnceWhateverIsMarked", {keys::down, "5"}, Stage::notepad_maintenance, 7},
        KeyCase{"IgnoredKeysKeepTheMarkedItem",
                {keys::down, "0", "x", keys::escape, keys::left, keys::function_key(1), ".", "-", " ", keys::enter},
                Stage::command_shell,
                7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenu, EveryDigitRunsItsItem) {
  const Stage expected[] = {Stage::redraw_clock_screen, Stage::command_shell,       Stage::set_date_time,
                            Stage::set_alarm,           Stage::notepad_maintenance, Stage::screen_message,
                            Stage::show_history,        Stage::toggle_pane,         Stage::utilities_menu};
  // A fresh platform and state per digit keep one item's screen and keys out of the next check.
  for (int digit = 1; digit <= 9; ++digit) {
    TestPlatform t;
    ProgramState state = menu_state();
    // Passing the marker in lets the test read menu_choice afterwards: a digit sets the choice
    // even though the marker on the screen stays put.
    MenuMarker marked;
    t.keys.type(std::to_string(digit));
    EXPECT_EQ(main_menu(state, t.platform, marked), expected[digit - 1]) << digit;
    EXPECT_EQ(marked.menu_choice, digit);
  }
}

TEST(MainMenu, DrawsTheItemsHintAndNoticeInTheSchemeColours) {
  TestPlatform t;
  ProgramState state = menu_state();
  t.keys.press(keys::enter);
  run_stage(Stage::main_menu, state, t.platform);
  const char* items[] = {" 1  Go back to clock display",
                         " 2  DOS Shell",
                         " 3  Enter New Time/Date",
                         " 4  Set Alarm",
                         " 5  Notepad Maintenance",
                         " 6  Leave a Screen Message",
                         " 7  Events this day in History",
                         " 8  Toggle notepad/calendar",
                         " 9  Utilities"};
  for (int i = 0; i < 9; ++i) {
    const int row = 6 + i;
    const std::string text = items[i];
    // The texts start in column 26, so the 13 characters of item 2 fill columns 26 to 38.
    // Comparing exactly the text's length leaves out what may follow it, such as the alarm sign.
    std::string shown = t.row(row, 26, 25 + static_cast<int>(text.size()));
    if (i == 0) shown[0] = ' ';  // under the marker
    EXPECT_EQ(shown, text);
    // Column 27 is read because column 26 may hold the marker.
    EXPECT_EQ(t.cell(row, 27).fg, 14);
    EXPECT_EQ(t.cell(row, 27).bg, 1);
  }
  EXPECT_EQ(t.cell(6, 26).ch, static_cast<unsigned char>(marker));
  EXPECT_EQ(t.find("Press a number, or use up/down arrow and press ENTER."), std::make_pair(20, 14));
  EXPECT_EQ(t.cell(20, 14).fg, 14);
  EXPECT_EQ(t.cell(20, 14).bg, 4);
  // The product notice: one line from column 20 that fits the row and names no alarm sign.
  EXPECT_NE(t.cell(23, 20).ch, ' ');
  // A blank in column 19 together with a character in column 20 pins down where the notice starts.
  EXPECT_EQ(t.cell(23, 19).ch, ' ');
  EXPECT_EQ(t.cell(23, 20).bg, 4);
  // An empty row 24 shows that the notice did not run over the end of row 23.
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  // The screen was cleared in the screen colour, and the console is left for the dialogues.
  EXPECT_EQ(t.cell(25, 1).bg, 4);
  EXPECT_EQ(t.cell(1, 80).bg, 4);
  EXPECT_EQ(t.console.foreground(), 14);
  EXPECT_EQ(t.console.background(), 1);
}

// The sign has its own cell: item 4 ends in column 38, columns 39 and 40 stay blank and the sign
// stands in column 41. A disabled alarm must look the same as no alarm.
TEST(MainMenu, AlarmSignOnlyForAnEnabledAlarm) {
  struct {
    AlarmState state;
    bool sign;
  } cases[] = {{AlarmState::enabled, true}, {AlarmState::disabled, false}, {AlarmState::none, false}};
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = menu_state();
    state.alarm.alarm_state = c.state;
    t.keys.press(keys::enter);
    run_stage(Stage::main_menu, state, t.platform);
    EXPECT_EQ(t.cell(9, 41).ch == static_cast<unsigned char>(alarm_sign), c.sign) << alarm_state_letter(c.state);
    EXPECT_EQ(t.cell(9, 40).ch, ' ');
    EXPECT_EQ(t.row(9, 26, 38), " 4  Set Alarm");
  }
}

// Three downs mark item 4 and one up goes back to item 3, which is row 8. Row 9 has then been
// marked and left again, so its text and alarm sign must be whole, and row 6 must have lost its
// marker.
TEST(MainMenu, ArrowsRedrawTheItemsAndMoveTheMarker) {
  TestPlatform t;
  ProgramState state = menu_state();
  state.alarm.alarm_state = AlarmState::enabled;
  t.keys.press(keys::down);
  t.keys.press(keys::down);
  t.keys.press(keys::down);
  t.keys.press(keys::up);
  t.keys.press(keys::enter);
  MenuMarker marked;
  EXPECT_EQ(main_menu(state, t.platform, marked), Stage::set_date_time);
  EXPECT_EQ(marker_row(t), 8);
  EXPECT_EQ(marked.menu_row, 8);
  EXPECT_EQ(t.row(9, 26, 41), " 4  Set Alarm  " + std::string(1, alarm_sign));
  EXPECT_EQ(t.row(6, 26, 27), " 1");
}

// The first visit leaves item 3 marked and runs item 6 by digit. ENTER on the second visit still
// runs item 1, so neither the marker nor the choice may outlive a visit.
TEST(MainMenu, EachVisitMarksItemOneAfresh) {
  TestPlatform t;
  ProgramState state = menu_state();
  t.keys.press(keys::down);
  t.keys.press(keys::down);
  t.keys.type("6");
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), Stage::screen_message);
  t.keys.press(keys::enter);
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(marker_row(t), 6);
}

// The key arrives after 600 seconds of test time, and the clock must have advanced by exactly that
// much when the menu returns.
TEST(MainMenu, WaitsForAKeyWithoutPollingTheClock) {
  TestPlatform t;
  ProgramState state = menu_state();
  t.keys.press_after(600, keys::enter);
  const double before = t.time.serial();
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_DOUBLE_EQ(t.time.serial() - before, 600);
  EXPECT_TRUE(t.keys.wait_lengths.empty());  // no timed waits: one blocking wait for the key
}

// An empty clock_key means no key was pressed and the clock goes on; ESC leaves the program; the
// other keys tried, ENTER and an arrow among them, open the menu without acting in it.
TEST(OpenMainMenu, TheKeyOfTheClockLoopDecides) {
  struct {
    std::string key;
    Stage expected;
  } cases[] = {{"", Stage::clock_cycle},
               {keys::escape, Stage::exit_screen},
               {"a", Stage::main_menu},
               {keys::enter, Stage::main_menu},
               {keys::up, Stage::main_menu}};
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = menu_state();
    state.clock_key = c.key;
    EXPECT_EQ(run_stage(Stage::open_main_menu, state, t.platform), c.expected);
  }
}

TEST(ExitScreen, EscOnTheClockScreenThanksAndEndsWithoutTheMenu) {
  TestPlatform t;
  ProgramState state = menu_state();
  state.clock_key = keys::escape;
  std::vector<Stage> trace;
  const double before = t.time.serial();
  EXPECT_EQ(run_until_script_ends(Stage::open_main_menu, state, t, &trace), Stage::exit);
  // The trace holds the stages that were run; Stage::exit is the returned end and is not recorded
  // as one of them.
  EXPECT_EQ(trace, (std::vector<Stage>{Stage::open_main_menu, Stage::exit_screen}));
  EXPECT_EQ(t.find("Thank you for using the Corvane Almanac."), std::make_pair(10, 21));
  EXPECT_EQ(t.cell(10, 21).fg, 14);
  EXPECT_EQ(t.cell(10, 21).bg, 1);
  // The menu must not have been drawn, not even briefly under the farewell, which clears nothing
  // here to prove it; the trace above settles that.
  EXPECT_EQ(t.find("MAIN MENU"), std::make_pair(0, 0));
  EXPECT_NE(t.cell(22, 18).ch, ' ');
  EXPECT_EQ(t.cell(22, 17).ch, ' ');
  EXPECT_NE(t.cell(23, 11).ch, ' ');
  EXPECT_EQ(t.cell(23, 10).ch, ' ');
  EXPECT_EQ(t.row(24), std::string(80, ' '));
  // With no key pressed the farewell stays for one second.
  EXPECT_DOUBLE_EQ(t.time.serial() - before, 1);
  // White on black is what the console is left with when the program ends.
  EXPECT_EQ(t.console.foreground(), 15);
  EXPECT_EQ(t.console.background(), 0);
}

// The farewell's wait of one second ends with the first key, here after a quarter of it.
TEST(ExitScreen, AKeyCutsTheWaitShort) {
  TestPlatform t;
  ProgramState state = menu_state();
  t.keys.press_after(0.25, "q");
  const double before = t.time.serial();
  EXPECT_EQ(run_stage(Stage::exit_screen, state, t.platform), Stage::exit);
  EXPECT_DOUBLE_EQ(t.time.serial() - before, 0.25);
}

// The comparison with a whole vector demands exactly one shell command. The cursor must be left on
// row 4, under the two lines, where the shell's own output can begin.
TEST(CommandShell, ShowsItsTwoLinesRunsTheShellAndRedraws) {
  TestPlatform t;
  ProgramState state = menu_state();
  EXPECT_EQ(run_stage(Stage::command_shell, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(t.shell.commands, std::vector<std::string>{"command.com"});
  EXPECT_EQ(t.find("Corvane Almanac DOS Shell."), std::make_pair(2, 2));
  EXPECT_EQ(t.find("Type EXIT to return to Almanac."), std::make_pair(3, 2));
  EXPECT_EQ(t.cell(2, 2).fg, 15);
  EXPECT_EQ(t.cell(2, 2).bg, 0);
  EXPECT_EQ(t.cell(25, 80).bg, 0);
  EXPECT_EQ(t.console.row(), 4);
  EXPECT_EQ(t.console.column(), 1);
}

// Checking the pane after each step, and not just after both, makes a toggle that does nothing
// fail.
TEST(TogglePane, TwiceBringsThePaneBack) {
  TestPlatform t;
  ProgramState state = menu_state();
  EXPECT_EQ(run_stage(Stage::toggle_pane, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(state.notepad_shown, LeftPane::notepad);
  EXPECT_EQ(run_stage(Stage::toggle_pane, state, t.platform), Stage::redraw_clock_screen);
  EXPECT_EQ(state.notepad_shown, LeftPane::calendar);
}

TEST(MainMenu, FrameIsTheMenuBoxWithItsShadow) {
  TestPlatform t;
  ProgramState state = menu_state();
  t.keys.press(keys::enter);
  run_stage(Stage::main_menu, state, t.platform);
  EXPECT_EQ(t.find("MAIN MENU"), std::make_pair(2, 36));
  EXPECT_EQ(t.cell(2, 36).fg, 14);
  EXPECT_EQ(t.cell(2, 36).bg, 4);
  // The frame covers rows 4 to 16 and columns 22 to 57, with sides two columns wide, so the inside
  // runs from column 24 to 55. The shadow is the same box moved one row down and two columns
  // right, which puts its lower edge on row 17 from column 24 to 59. The screen cells lie just
  // outside these edges to catch a box drawn too large.
  struct {
    int row, col, bg;
  } cells[] = {
      {4, 22, 10}, {4, 57, 10}, {16, 22, 10}, {16, 57, 10}, {10, 23, 10}, {10, 56, 10},  // frame
      {5, 24, 1},  {15, 55, 1}, {10, 40, 1},                                             // inside
      {17, 24, 0}, {17, 59, 0}, {5, 58, 0},   {16, 59, 0},                               // shadow
      {4, 58, 4},  {4, 21, 4},  {17, 23, 4},  {18, 40, 4},  {3, 40, 4},   {10, 60, 4},   // screen
  };
  for (const auto& c : cells) EXPECT_EQ(t.cell(c.row, c.col).bg, c.bg) << c.row << "," << c.col;
  // Nothing of the clock screen: no title box, no label.
  EXPECT_EQ(t.find("Corvane"), std::make_pair(0, 0));
  EXPECT_EQ(t.find("Almanac"), std::make_pair(0, 0));
}

}  // namespace
