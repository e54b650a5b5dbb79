/*
 * Runs the date and time dialogue on scripted keys and checks separately the three things it can
 * touch: today in the state, the program's clock and the system clock. A good entry ends in
 * reload_all; a refused one shows an error screen and ends in main_menu. Waits advance the fake
 * clock, which starts at 03-01-2024 10:00:00, so the time read afterwards also tells how long a
 * message stood.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/dispatcher.h"
#include "menu/date_time_dialog.h"
#include "support/test_platform.h"

namespace {
constexpr const char* improper = "Improper entry of time or date; please re-try.";

// Here today differs on purpose from the clock's 03-01-2024, so a result shows whether a date was
// kept or taken from the clock.
ProgramState dialog_state() {
  ProgramState state;
  state.today = "12-24-1993";
  state.clock_key = "x";
  return state;
}

struct DateCase {
  const char* typed;
  const char* today;  // afterwards
  Stage expected;
  // Looked at for accepted dates; rows that end in the error screen do not check it.
  bool time_asked;
};

class DateAnswers : public ::testing::TestWithParam<DateCase> {};

// No row types a time, so the clock may move by nothing but the three seconds of the error screen.
// The emptied key script shows that a refused date goes to that screen without asking for the
// time.
TEST_P(DateAnswers, SetTodayOrShowTheErrorScreen) {
  const DateCase& c = GetParam();
  TestPlatform t;
  ProgramState state = dialog_state();
  t.keys.type(c.typed);
  EXPECT_EQ(run_stage(Stage::set_date_time, state, t.platform), c.expected);
  EXPECT_EQ(state.today.text(), c.today);
  EXPECT_TRUE(t.keys.empty());
  const bool error = c.expected == Stage::main_menu;
  EXPECT_EQ(t.clock.time_text(), error ? "10:00:03" : "10:00:00") << "the time is not set";
  EXPECT_EQ(t.find(improper), error ? std::make_pair(10, 20) : std::make_pair(0, 0));
  if (error) {
    EXPECT_EQ(t.keys.wait_lengths, std::vector<double>{3});
  } else {
    EXPECT_EQ(t.find("Enter new time (hh:mm:ss): ? ") == std::make_pair(11, 25), c.time_asked);
  }
}

// Month and day are checked apart from each other: 02-30-1995 passes, while month 13 or 00 and day
// 32 or 00 are refused. Blanks around an entry are dropped, and 12-25-94 gets its century and
// becomes 12-25-1994. The word today, in any mix of case, takes the clock's date and skips the
// time question; an empty date keeps the old one.
INSTANTIATE_TEST_SUITE_P(Dates, DateAnswers,
                         ::testing::Values(DateCase{"\r\r", "12-24-1993", Stage::reload_all, true},
                                           DateCase{"today\r", "03-01-2024", Stage::reload_all, false},
                                           DateCase{"ToDaY\r", "03-01-2024", Stage::reload_all, false},
                                           DateCase{"12-25-94\r\r", "12-25-1994", Stage::reload_all, true},
                                           DateCase{"12-25-2031\r\r", "12-25-2031", Stage::reload_all, true},
                                           DateCase{"1-15-1995\r\r", "1-15-1995", Stage::reload_all, true},
                                           DateCase{"1-5-1995\r\r", "1-5-191995", Stage::reload_all, true},
                                           DateCase{"02-30-1995\r\r", "02-30-1995", Stage::reload_all, true},
                                           DateCase{"  06-15-1995  \r\r", "06-15-1995", Stage::reload_all, true},
                                           DateCase{"13-01-1995\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"00-10-1995\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"12-00-1995\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"12-32-1995\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"christmas\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"12\r", "12-24-1993", Stage::main_menu, false},
                                           DateCase{"-3-01-1995\r", "12-24-1993", Stage::main_menu, false}));

TEST(SetDateTime, AsksForTheDateInTheMenuColours) {
  TestPlatform t;
  ProgramState state = dialog_state();
  // Five different values, so a mix-up shows: the text must take the first, 14, and the background
  // the third, 1.
  state.scheme = ColourScheme{14, 4, 1, 10, 13};
  t.keys.type("\r\r");
  run_stage(Stage::set_date_time, state, t.platform);
  EXPECT_EQ(t.find("Enter new date (mm-dd-yyyy): ? "), std::make_pair(10, 25));
  EXPECT_EQ(t.cell(10, 25).fg, 14);
  EXPECT_EQ(t.cell(10, 25).bg, 1);
  EXPECT_EQ(t.cell(1, 1).bg, 1);
}

TEST(SetDateTime, ATimeMovesTheProgramClockAndSaysSo) {
  TestPlatform t;
  ProgramState state = dialog_state();
  t.keys.type("\r7:30\r");
  EXPECT_EQ(run_stage(Stage::set_date_time, state, t.platform), Stage::reload_all);
  EXPECT_EQ(t.find("NOTE:  Almanac time has been changed."), std::make_pair(12, 24));
  EXPECT_EQ(t.find("DOS time"), std::make_pair(0, 0));
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 1);
  EXPECT_EQ(t.keys.wait_lengths, std::vector<double>{2});
  // 7:30 is taken as 07:30:00, with the hour padded and no seconds needed.
  EXPECT_EQ(t.clock.time_text(), "07:30:02");  // the two-second note has passed
  EXPECT_EQ(t.time.system_sets, 0);
  EXPECT_EQ(state.today.text(), "12-24-1993");
  // Setting the time leaves the clock's date alone, just as it leaves today.
  EXPECT_EQ(t.clock.date_text(), "03-01-2024");
}

TEST(SetDateTime, TheSystemClockNoteOnlyWhenTheSystemClockWasSet) {
  TestPlatform t;
  // The fake time source must permit a system set and the Clock must be made with true for this
  // note to be expected; the previous test has neither and counts no system set.
  t.time.allow_system_set = true;
  Clock system_clock{t.time, t.console, true};
  // Built by hand because the platform inside TestPlatform uses its own clock.
  Platform platform{t.console, system_clock, t.sound, t.random, t.files, t.serial, t.shell};
  ProgramState state = dialog_state();
  t.keys.type("06-15-1995\r23:59:30\r");
  EXPECT_EQ(run_stage(Stage::set_date_time, state, platform), Stage::reload_all);
  EXPECT_EQ(t.find("NOTE:  DOS time in CMOS has been changed."), std::make_pair(12, 24));
  EXPECT_EQ(t.time.system_sets, 1);
  EXPECT_EQ(state.today.text(), "06-15-1995");
}

// A refused entry changes nothing: neither the clock nor today, also when a new date came first.
TEST(SetDateTime, ARefusedTimeChangesNeitherTheClockNorTheDate) {
  // The entries cover an hour out of range, a time out of range in every part and a word, with and
  // without a good date first. That date must wait until the time is accepted, or today would
  // change here.
  for (const char* typed : {"\r25:00\r", "06-15-1995\r25:00\r", "06-15-2025\r99:99:99\r", "\rnoon\r"}) {
    TestPlatform t;
    ProgramState state = dialog_state();
    t.keys.type(typed);
    EXPECT_EQ(run_stage(Stage::set_date_time, state, t.platform), Stage::main_menu) << typed;
    EXPECT_EQ(t.find(improper), std::make_pair(10, 20));
    EXPECT_EQ(state.today.text(), "12-24-1993") << typed;
    // The starting time plus the three seconds of the error screen, so nothing of the refused time
    // was set.
    EXPECT_EQ(t.clock.time_text(), "10:00:03");
    EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 0);
  }
}

TEST(SetDateTime, AKeyDuringTheErrorWaitIsTheMenusFirstKey) {
  TestPlatform t;
  ProgramState state = dialog_state();
  t.keys.type("13-01-1995\r");
  // Comes one second into the three-second wait and must end it there.
  t.keys.press_after(1, keys::enter);
  const double before = t.time.serial();
  EXPECT_EQ(run_stage(Stage::set_date_time, state, t.platform), Stage::main_menu);
  EXPECT_DOUBLE_EQ(t.time.serial() - before, 1);
  // No further key is scripted: the ENTER that ended the wait was left unread, and the menu now
  // acts on it.
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), Stage::redraw_clock_screen);
}

TEST(SetDateTime, AnItemWithACommaIsAskedAgain) {
  TestPlatform t;
  ProgramState state = dialog_state();
  // The comma is turned down at the input line, before the date is judged, so the question comes
  // again with Redo from start below it instead of the error screen. The second entry then goes
  // through as usual.
  t.keys.type("12,25\r12-25-1995\r\r");
  EXPECT_EQ(run_stage(Stage::set_date_time, state, t.platform), Stage::reload_all);
  EXPECT_EQ(t.find("Redo from start"), std::make_pair(11, 1));
  EXPECT_EQ(state.today.text(), "12-25-1995");
}
}  // namespace
