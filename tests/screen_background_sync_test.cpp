// The running clock starts a calendar sync at the minutes of the day that ALMANAC_CALDAV_SYNC_MINUTES
// divides, and goes on with its seconds meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "app/dispatcher.h"
#include "screen/background_sync.h"
#include "screen/failure_report.h"
#include "support/test_platform.h"

TEST(BackgroundSync, StartsAtTheMinutesOfTheDayItsSettingDivides) {
  struct Case {
    int minutes;
    int starts;           // from 09:58:20 to 12:03:20
    std::vector<int> at;  // the minutes of the day shown when each started
  };
  const Case cases[] = {
      {0, 0, {}},
      {15, 9, {600, 615, 630, 645, 660, 675, 690, 705, 720}},
      {60, 3, {600, 660, 720}},
      {7, 18, {602, 609, 616, 623, 630, 637, 644, 651, 658, 665, 672, 679, 686, 693, 700, 707, 714, 721}},
      {1440, 0, {}},
  };
  for (const Case& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 9, 58, 20);
    t.keys.stop_after(2 * 3600 + 300);
    ProgramState state;
    state.today = "03-01-2024";
    state.quote_index = 1;
    state.sync_minutes = c.minutes;
    std::vector<int> at;
    int seen = 0;
    run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage) {
      if (t.shell.syncs_started == seen) return;
      seen = t.shell.syncs_started;
      // The time shown: the clock rounds to the nearest second.
      const LocalTime now = t.time.local_time(t.time.now() + 0.5);
      at.push_back(now.hour * 60 + now.minute);
    });
    EXPECT_EQ(t.shell.syncs_started, c.starts) << c.minutes;
    EXPECT_EQ(at, c.at) << c.minutes;
  }
}

// A sync that failed is told by the failure report, at the first cycle where the report's 5 seconds
// cannot meet the turn of the minute, and never while the alarm rings; then the clock comes back.
TEST(BackgroundSync, AFailureIsToldAwayFromTheTurnOfTheMinuteAndTheAlarm) {
  const struct {
    const char* what;
    int minutes;
    int start_second;           // of 10:00
    const char* alarm;          // "" for none
    double told_from, told_to;  // seconds after 10:00:00 of the look that took the failure (the shown
                                // second rounds); -1: never
  } cases[] = {
      {"at once", 15, 20, "", 20, 21},
      {"late in the minute: after its turn", 15, 52, "", 59.5, 62},
      {"while the alarm rings: once it has rung and been stored", 15, 20, "10:00:20", 21, 59},
      {"no background sync: never looked for", 0, 20, "", -1, -1},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 0, c.start_second);
    t.keys.stop_after(120);
    ProgramState state;
    state.today = "03-01-2024";
    state.quote_index = 1;
    state.sync_minutes = c.minutes;
    if (*c.alarm) state.alarm = {"03-01-2024", c.alarm, "Wake up", AlarmState::enabled};
    t.shell.sync_failures = {"The calendar sync failed: the server refused the user name or password (401)"};
    const double start = t.time.now() - c.start_second;
    double told = -1;
    std::string report;
    bool came_back = false;
    bool looked_while_ringing = false;
    int looks = 0;
    run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage ran) {
      if (t.shell.sync_looks > looks && state.alarm_ringing) looked_while_ringing = true;
      looks = t.shell.sync_looks;
      if (told < 0 && t.shell.sync_failures.empty()) {
        told = t.time.now() - start - 5;  // the report has stayed its 5 seconds
        report = t.row(10);
        EXPECT_EQ(ran, Stage::clock_cycle) << c.what;
      } else if (told >= 0 && ran == Stage::redraw_clock_screen && t.find("Any key for MENU.").first) {
        came_back = true;
      }
    });
    EXPECT_FALSE(looked_while_ringing) << c.what;
    if (c.told_from < 0) {
      EXPECT_EQ(t.shell.sync_looks, 0) << c.what;
      EXPECT_EQ(told, -1) << c.what;
      continue;
    }
    EXPECT_GE(told, c.told_from) << c.what;
    EXPECT_LT(told, c.told_to) << c.what;
    EXPECT_NE(report.find("The calendar sync failed: the server refused the user name or password (401)"),
              std::string::npos)
        << c.what << ": " << report;
    EXPECT_TRUE(came_back) << c.what;
    if (*c.alarm) {
      EXPECT_EQ(state.alarm.alarm_state, AlarmState::disabled) << c.what;
    }
  }
}

TEST(BackgroundSync, ALongReasonIsCutToTheReportsTwoLines) {
  const std::string words =
      "The calendar sync failed: the server at https://calendar.example.org/ said "
      "something long about its storage and the weather and more besides, and then "
      "some more until the report cannot hold it all";
  const std::string blankless = "The calendar sync failed: " + std::string(200, 'x');
  const struct {
    std::string failure;
    std::string shown;
  } cases[] = {
      {"The calendar sync failed: the server did not answer", "The calendar sync failed: the server did not answer"},
      {words,
       "The calendar sync failed: the server at https://calendar.example.org/ said something long about its "
       "storage and the weather and more besides, and then..."},
      {blankless, blankless.substr(0, 26 + 77) + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sync_failure_text(c.failure), c.shown);
    TestPlatform t;
    report_failure(t.platform, sync_failure_text(c.failure));
    EXPECT_NE(t.row(10).find_first_not_of(' '), std::string::npos) << c.failure;
    EXPECT_EQ(t.row(12).find_first_not_of(' '), std::string::npos) << "more than two lines: " << t.row(12);
  }
}
