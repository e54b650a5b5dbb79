/*
 * Drives the alarm dialogue through run_stage with a scripted keyboard and compares the stage that
 * follows, the text on the fake 80 by 25 screen and the exact bytes of alrm.dat. The keys go into
 * TestPlatform before the stage runs, because the dialogue reads them as it asks. When they run
 * out at a waiting question, ScriptEnded leaves the stage and the screen still shows that
 * question. Unless a test brings its own time, the fake clock starts at 03-01-2024 10:00:00, which
 * decides what has passed. Rows and columns count from 1, and find gives (0, 0) for text that is
 * not there.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/dispatcher.h"
#include "host/time_source.h"
#include "menu/alarm_dialog.h"
#include "screen/alarm.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {
constexpr const char* time_prompt = "Enter Alarm Time in this format, hh:mm, (Use 24-hour format): ? ";
constexpr const char* date_prompt = "Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ? ";
// A record is two lines: the date, then E for enabled or D for disabled, the time text and the
// message with nothing between them. E07:30:35Dentist is thus an enabled alarm at 07:30:35 with
// the message Dentist.
constexpr const char* stored_dentist = "12-24-1993\r\nE07:30:35Dentist\r\n";

// The date equals the fake clock's, so an empty date answer and the clock mean the same day. The
// alarm stays as a new ProgramState has it; a test that needs the stored one writes the file and
// then calls load_alarm.
ProgramState alarm_state() {
  ProgramState state;
  state.today = "03-01-2024";
  return state;
}

TEST(SetAlarm, NoStoredAlarmShowsNone) {
  TestPlatform t;
  ProgramState state = alarm_state();
  t.keys.type("\r");
  EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::redraw_clock_screen);
  // The label has 19 characters and columns 5 to 30 hold 26, so seven blanks must follow where a
  // date would stand.
  EXPECT_EQ(t.row(8, 5, 30), "Current alarm date:       ");
  EXPECT_EQ(t.row(9, 5, 30), "Current alarm time: none  ");
  EXPECT_EQ(t.row(10), std::string(80, ' '));
  EXPECT_EQ(t.find("Enter new alarm information?"), std::make_pair(12, 5));
  EXPECT_EQ(state.alarm.alarm_time, "none");
  EXPECT_EQ(t.cell(8, 5).fg, 14);
  EXPECT_EQ(t.cell(8, 5).bg, 1);
  // The far corner has the dialogue's background too, so the colour is not just behind the text.
  EXPECT_EQ(t.cell(25, 80).bg, 1);
  EXPECT_FALSE(t.dir.exists("alrm.dat"));
}

TEST(SetAlarm, ShowsTheStoredAlarm) {
  TestPlatform t;
  t.dir.write("alrm.dat", stored_dentist);
  ProgramState state = alarm_state();
  load_alarm(state, t.files);
  t.keys.type("no\r");
  run_stage(Stage::set_alarm, state, t.platform);
  EXPECT_EQ(t.find("Current alarm date: 12-24-1993"), std::make_pair(8, 5));
  EXPECT_EQ(t.find("Current alarm time: 07:30:35"), std::make_pair(9, 5));
  EXPECT_EQ(t.find("Dentist"), std::make_pair(10, 5));
  // The stored date is long past, yet showing the alarm and answering no leaves the file byte for
  // byte as it was.
  EXPECT_EQ(t.dir.read("alrm.dat"), stored_dentist);
}

// The first character decides, in either case: Yikes goes on, while okay and a y behind a space do
// not.
TEST(SetAlarm, OnlyAnAnswerStartingWithYGoesOn) {
  struct {
    const char* answer;
    bool goes_on;
  } cases[] = {{"\r", false}, {"n\r", false}, {" y\r", false}, {"okay\r", false},
               {"y\r", true}, {"Y\r", true},  {"yes\r", true}, {"Yikes\r", true}};
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = alarm_state();
    t.keys.type(c.answer);
    // Going on is seen by the script running out at the time question, so the exception is turned
    // into a stage that can be compared; a refusal returns normally with redraw_clock_screen.
    const Stage next = [&] {
      try {
        return run_stage(Stage::set_alarm, state, t.platform);
      } catch (const ScriptEnded&) {
        return Stage::set_alarm;  // still asking: the time question is waiting
      }
    }();
    EXPECT_EQ(next, c.goes_on ? Stage::set_alarm : Stage::redraw_clock_screen) << c.answer;
    EXPECT_EQ(t.find(time_prompt) == std::make_pair(10, 5), c.goes_on) << c.answer;
    EXPECT_FALSE(t.dir.exists("alrm.dat"));
  }
}

struct SetCase {
  const char* name;
  const char* typed;  // after the "y" answer
  // The complete expected content of alrm.dat, so anything left of the earlier record fails the
  // comparison.
  const char* file;
};

class AlarmEntry : public ::testing::TestWithParam<SetCase> {};

// Starts from a disabled record with another date and message, which shows that the new record
// replaces the old one instead of being added to it, and that the alarm in memory ends up enabled.
TEST_P(AlarmEntry, WritesTheRecordAndReloadsFromTheAlarm) {
  const SetCase& c = GetParam();
  TestPlatform t;
  t.dir.write("alrm.dat", "01-01-2000\r\nDDisabled 09:00Old\r\n");
  ProgramState state = alarm_state();
  t.keys.type(std::string("y\r") + c.typed);
  EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::reload_from_alarm);
  EXPECT_EQ(t.dir.read("alrm.dat"), c.file);
  // Keys left over would mean that fewer questions were asked than the script answers, for example
  // when a bad time was accepted at once.
  EXPECT_TRUE(t.keys.empty());
  EXPECT_EQ(state.alarm.alarm_state, AlarmState::enabled);
}

const std::string sixty(60, 'm');

// The stored time is the typed hour and minute with second 35, so 7:30 becomes 07:30:35. That is
// why 10:00 is still accepted while the clock shows 10:00:00, but 9:59, meaning 09:59:35, is not.
// A refused date asks for the date alone again and keeps the time; a time that has passed today,
// or a message of 61 characters, goes back to the time question and needs time, date and message
// anew.
INSTANTIATE_TEST_SUITE_P(
    Entries, AlarmEntry,
    ::testing::Values(
        SetCase{"ShortHourIsPadded", "7:30\r03-02-2024\rDentist\r", "03-02-2024\r\nE07:30:35Dentist\r\n"},
        SetCase{"FullTimeKept", "07:30\r12-24-2026\rDentist\r", "12-24-2026\r\nE07:30:35Dentist\r\n"},
        SetCase{"MidnightOnALeapDay", "0:00\r02-29-2028\r\r", "02-29-2028\r\nE00:00:35\r\n"},
        SetCase{"TodayLater", "10:01\r\rx\r", "03-01-2024\r\nE10:01:35x\r\n"},
        SetCase{"ThisMinuteBeforeSecond35", "10:00\r03-01-2024\rx\r", "03-01-2024\r\nE10:00:35x\r\n"},
        SetCase{"RefusedTimeAskedAgain", "7:5\r17:05\r\rx\r", "03-01-2024\r\nE17:05:35x\r\n"},
        SetCase{"PassedTimeAskedAgain", "9:59\r\r10:30\r\rx\r", "03-01-2024\r\nE10:30:35x\r\n"},
        SetCase{"RefusedDateAskedAgain", "7:30\r13-45-2026\r12-24-2026\rx\r", "12-24-2026\r\nE07:30:35x\r\n"},
        SetCase{"PassedDayAskedAgain", "7:30\r02-29-2024\r03-02-2024\rx\r", "03-02-2024\r\nE07:30:35x\r\n"},
        SetCase{"NoMessageGivesNineCharacters", "23:59\r\r\r", "03-01-2024\r\nE23:59:35\r\n"},
        SetCase{"MessageKeepsCommasAndQuotes", "16:00\r\rWake, \"now\"\r", "03-01-2024\r\nE16:00:35Wake, \"now\"\r\n"},
        SetCase{"SixtyCharactersAccepted", "18:15\r\rmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\r",
                "03-01-2024\r\nE18:15:35mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\r\n"},
        SetCase{"SixtyOneCharactersAskEverythingAgain",
                "18:15\r\rmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm\r9:45\r12-31-2024\rok\r",
                "12-31-2024\r\nE09:45:35ok\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A time or date that could never ring is asked again with nothing written, and the reason stands under
// the question: a time, or a time that has passed on its day, at the time question; a date at the date's.
TEST(SetAlarm, AnAlarmThatCouldNeverRingIsAskedAgainWithTheReason) {
  const std::string not_a_date = " is not a date written MM-DD-YYYY.";
  // The question that returns is the one whose answer was at fault. 7:30 followed by ENTER is a
  // good time and a good date, but together they have passed, so the time is asked again and the
  // reason shows it padded as 07:30. A long entry is cut in the reason: of 30 letters, 21 remain
  // and three dots follow.
  const struct {
    std::string typed, reason;
    const char* asked_again;
  } cases[] = {
      {"25:99\r", "25:99 is not a time of day.", time_prompt},
      {"24:00\r", "24:00 is not a time of day.", time_prompt},
      {"12:60\r", "12:60 is not a time of day.", time_prompt},
      {"abc\r", "abc is not a time of day.", time_prompt},
      {"7:5\r", "7:5 is not a time of day.", time_prompt},
      {"12:5\r", "12:5 is not a time of day.", time_prompt},
      {"7:30pm\r", "7:30pm is not a time of day.", time_prompt},
      {"07:3a\r", "07:3a is not a time of day.", time_prompt},
      {"-1:30\r", "-1:30 is not a time of day.", time_prompt},
      {"7.30\r", "7.30 is not a time of day.", time_prompt},
      {std::string(30, 'a') + "\r", std::string(21, 'a') + "... is not a time of day.", time_prompt},
      {"17:30\r13-45-2026\r", "13-45-2026" + not_a_date, date_prompt},
      {"17:30\r02-30-2025\r", "02-30-2025" + not_a_date, date_prompt},
      {"17:30\r02-29-2025\r", "02-29-2025" + not_a_date, date_prompt},
      {"17:30\r2-3-2025\r", "2-3-2025" + not_a_date, date_prompt},
      {"17:30\r12-24-93\r", "12-24-93" + not_a_date, date_prompt},
      {"17:30\rtomorrow\r", "tomorrow" + not_a_date, date_prompt},
      {"17:30\r12/24/2024\r", "12/24/2024" + not_a_date, date_prompt},
      {"17:30\r00-10-2024\r", "00-10-2024" + not_a_date, date_prompt},
      {"17:30\r02-29-2024\r", "02-29-2024 has passed.", date_prompt},
      {"17:30\r12-31-2023\r", "12-31-2023 has passed.", date_prompt},
      {"17:30\r03-01-1994\r", "03-01-1994 has passed.", date_prompt},
      {"17:30\rtomorrow\r02-29-2024\r", "02-29-2024 has passed.", date_prompt},
      {"7:30\r\r", "07:30 has already passed today.", time_prompt},
      {"9:59\r03-01-2024\r", "09:59 has already passed today.", time_prompt},
      {"0:00\r\r", "00:00 has already passed today.", time_prompt},
      {"9:59\rtomorrow\r\r", "09:59 has already passed today.", time_prompt},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = alarm_state();
    t.keys.type("y\r" + c.typed);
    // The throw proves that the dialogue is waiting for another answer; accepting or leaving would
    // return a stage.
    EXPECT_THROW(run_stage(Stage::set_alarm, state, t.platform), ScriptEnded) << c.typed;
    EXPECT_EQ(t.find(c.asked_again), std::make_pair(10, 5)) << c.typed;
    // Reads one column more than the reason takes. 09:59 has already passed today. has 31
    // characters and fills columns 5 to 35, and column 36 must be blank; the longer reason given
    // for tomorrow just before it would still show a letter there if it were not cleared.
    EXPECT_EQ(t.row(12, 5, 4 + static_cast<int>(c.reason.size()) + 1), c.reason + " ") << c.typed;
    EXPECT_EQ(t.find("Type Message in box:"), std::make_pair(0, 0)) << c.typed;
    EXPECT_FALSE(t.dir.exists("alrm.dat")) << c.typed;
  }
}

// On the real clock: midnight today has passed (but in the day's first seconds), the last minute
// of today has not (but in its last seconds).
TEST(SetAlarm, ATimeTodayIsJudgedOnTheRealClock) {
  TestPlatform t;
  HostTimeSource host_time;
  Clock real_clock(host_time, t.console);
  // Same fake screen, keys and files, but with the host's clock in place of the scripted one.
  Platform platform{t.console, real_clock, t.sound, t.random, t.files, t.serial, t.shell};
  // The time comes back in seconds since midnight, which the limits in the next check rely on.
  const int now = read_alarm_time(real_clock.time_text());
  // 00:00 is stored as 00:00:35, so it has surely passed once 60 seconds are gone. 23:59 is stored
  // as 23:59:35, so up to 86340 seconds, which is 23:59:00, it is still ahead.
  if (now < 60 || now > 23 * 3600 + 59 * 60) GTEST_SKIP() << "too near midnight to tell";
  ProgramState state = alarm_state();
  state.today = real_clock.date_text();
  // Midnight today is refused and the time asked again; the second round, 23:59 today with a
  // message, is accepted.
  t.keys.type("y\r0:00\r\r23:59\r\rLate\r");
  EXPECT_EQ(run_stage(Stage::set_alarm, state, platform), Stage::reload_from_alarm);
  EXPECT_EQ(t.dir.read("alrm.dat"), state.today.text() + "\r\nE23:59:35Late\r\n");
}

// After midnight `today` stays on the old date while the clock has moved on: an alarm rings on either.
TEST(SetAlarm, AfterMidnightTheClocksDateCountsToo) {
  // The state says 03-01-2024 while the clock says 03-02-2024 00:30:00. ENTER takes the old date
  // and is accepted; the new date is accepted for 7:00, but 0:10 means 00:10:35 on the clock's own
  // day and has passed. 02-29-2024 lies before both dates.
  const struct {
    std::string typed;
    std::string reason;  // empty: accepted
  } cases[] = {
      {"7:00\r\r", ""},
      {"7:00\r03-02-2024\r", ""},
      {"0:10\r03-02-2024\r", "00:10 has already passed today."},
      {"17:00\r02-29-2024\r", "02-29-2024 has passed."},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 2, 0, 30, 0);
    ProgramState state = alarm_state();
    // An accepted time and date lead on to the message box, so just those cases need a message
    // typed; the others must stop at a question.
    t.keys.type("y\r" + c.typed + (c.reason.empty() ? "a message\r" : ""));
    const Stage next = [&] {
      try {
        return run_stage(Stage::set_alarm, state, t.platform);
      } catch (const ScriptEnded&) {
        return Stage::set_alarm;
      }
    }();
    EXPECT_EQ(next, c.reason.empty() ? Stage::reload_from_alarm : Stage::set_alarm) << c.typed;
    if (!c.reason.empty()) {
      EXPECT_EQ(t.find(c.reason), std::make_pair(12, 5)) << c.typed;
    }
  }
}

TEST(SetAlarm, AnEmptyTimeLeavesWithNothingWritten) {
  const std::string too_long(61, 'z');
  // The three scripts leave from the first time question, from the one repeated after a bad time,
  // and from the one repeated after a message of 61 characters. In the last, a good time and date
  // had already been taken and must be dropped.
  for (const std::string& typed : {std::string("\r"), std::string("25:00\r\r"), "17:30\r\r" + too_long + "\r\r"}) {
    TestPlatform t;
    t.dir.write("alrm.dat", stored_dentist);
    ProgramState state = alarm_state();
    load_alarm(state, t.files);
    // A copy taken before the dialogue, to show that answers given before leaving do not stay in
    // memory.
    const AlarmRecord stored = state.alarm;
    t.keys.type("y\r" + typed);
    EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::redraw_clock_screen) << typed;
    EXPECT_EQ(t.dir.read("alrm.dat"), stored_dentist) << typed;
    EXPECT_EQ(state.alarm, stored) << typed;
  }
}

TEST(SetAlarm, AMessageTooLongIsToldUnderTheTimeQuestion) {
  TestPlatform t;
  ProgramState state = alarm_state();
  // 61 is the shortest refused length, one above the 60 that are accepted.
  t.keys.type("y\r17:30\r\r" + std::string(61, 'm') + "\r");
  EXPECT_THROW(run_stage(Stage::set_alarm, state, t.platform), ScriptEnded);
  EXPECT_EQ(t.find(time_prompt), std::make_pair(10, 5));
  EXPECT_EQ(t.find("The message is longer than 60 characters."), std::make_pair(12, 5));
}

TEST(SetAlarm, EnabledAlarmReadsBackAsSet) {
  TestPlatform t;
  ProgramState state = alarm_state();
  t.keys.type("y\r7:30\r12-24-2026\rDentist\r");
  run_stage(Stage::set_alarm, state, t.platform);
  // A new state has seen nothing of the dialogue, so what it holds after load_alarm came from the
  // file.
  ProgramState fresh;
  load_alarm(fresh, t.files);
  EXPECT_EQ(fresh.alarm.alarm_date, "12-24-2026");
  EXPECT_EQ(fresh.alarm.alarm_time, "07:30:35");
  EXPECT_EQ(fresh.alarm.alarm_message, "Dentist");
  EXPECT_EQ(fresh.alarm.alarm_state, AlarmState::enabled);
}

TEST(SetAlarm, DisablesWithoutAskingDateOrMessage) {
  for (const char* d : {"d\r", "D\r"}) {
    TestPlatform t;
    // The seconds are 50 so that the expected 14:02 shows them being dropped, not rounded up to
    // 14:03.
    t.time.set(2024, 3, 1, 14, 2, 50);
    t.dir.write("alrm.dat", stored_dentist);
    ProgramState state = alarm_state();
    load_alarm(state, t.files);
    t.keys.type(std::string("y\r") + d);
    EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::reload_from_alarm);
    // Disabling replaces the alarm's date with today's and its time with the moment of disabling,
    // and keeps the stored message.
    EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 14:02Dentist\r\n");
    EXPECT_EQ(state.alarm.alarm_state, AlarmState::disabled);
    EXPECT_EQ(state.alarm.alarm_time, "Disabled 14:02");
    EXPECT_EQ(t.find("Alarm Date"), std::make_pair(0, 0));
    EXPECT_EQ(t.find("Type Message in box:"), std::make_pair(0, 0));
  }
}

TEST(SetAlarm, DisablingAfterALongMessageKeepsThatMessage) {
  TestPlatform t;
  ProgramState state = alarm_state();
  const std::string long_message(61, 'z');
  t.keys.type("y\r17:30\r\r" + long_message + "\rd\r");
  EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::reload_from_alarm);
  // The 61 characters that were refused for an alarm stay as the message when d is typed at the
  // repeated time question, and the limit does not stop this record. The clock still stands at
  // 10:00, hence Disabled 10:00.
  EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 10:00" + long_message + "\r\n");
}

TEST(SetAlarm, QuestionsAndBoxStandWhereTheyBelong) {
  TestPlatform t;
  ProgramState state = alarm_state();
  t.keys.type("y\r7:30\r");
  EXPECT_THROW(run_stage(Stage::set_alarm, state, t.platform), ScriptEnded);
  EXPECT_EQ(t.find("Enter Alarm Date as (MM-DD-YYYY), or ENTER for today: ? "), std::make_pair(10, 5));
  EXPECT_EQ(t.find(time_prompt), std::make_pair(0, 0)) << "the screen is cleared between the questions";
  // A second platform, so that the keys and screen of the first run play no part in this one.
  TestPlatform u;
  ProgramState other = alarm_state();
  u.keys.type("y\r17:30\r\r");
  EXPECT_THROW(run_stage(Stage::set_alarm, other, u.platform), ScriptEnded);
  EXPECT_EQ(u.find("Type Message in box:"), std::make_pair(9, 10));
  // Until the new alarm is written, the alarm in memory is the one alrm.dat holds.
  EXPECT_EQ(other.alarm.alarm_time, "none");
  // Time and date have been answered by now, but they must not reach the alarm in memory before
  // the write.
  EXPECT_EQ(other.alarm.alarm_state, AlarmState::none);
}

TEST(SetAlarm, TheMenuShowsTheSignOnceSet) {
  TestPlatform t;
  ProgramState state = alarm_state();
  t.keys.type("y\r17:30\r\rDentist\r");
  // The stages run on through reload_from_alarm, whose own result is choose_quotation, so the
  // alarm has been loaded again before the menu is drawn.
  EXPECT_EQ(run_stages(Stage::set_alarm, state, t.platform, Stage::reload_from_alarm), Stage::choose_quotation);
  state.clock_key = "x";
  t.keys.press(keys::enter);
  EXPECT_EQ(run_stage(Stage::main_menu, state, t.platform), Stage::redraw_clock_screen);
  // The sign is character 224 at row 9, column 41 of the menu.
  EXPECT_EQ(t.cell(9, 41).ch, 224);
}
}  // namespace
