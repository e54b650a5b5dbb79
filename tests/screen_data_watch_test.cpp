#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "support/test_platform.h"

namespace {
const std::string notes = "03-01-2024\r\nWater the plants\r\n*\r\n";
const std::string alarm = "03-01-2024\r\nE07:00:35Up\r\n";
const std::string almanac = "LDesk\r\n03-01(Spring term)\r\n";

struct ClockRun {
  std::vector<Stage> reloads;  // in the order they ran
  ProgramState state;
};

// The clock from 10:20:30 with the three files, `name` given `bytes` by another program at 10:20:40.
ClockRun run_clock(const char* name, const std::string& bytes, double seconds) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 10, 20, 30);
  const double start = t.time.serial();
  t.dir.write("notepad.dat", notes);
  t.dir.write("alrm.dat", alarm);
  t.dir.write("almanac.dat", almanac);
  ClockRun run;
  run.state.today = "03-01-2024";
  run.state.notepad_shown = LeftPane::notepad;
  bool written = false;
  t.keys.stop_after(seconds);
  run_until_script_ends(Stage::reload_all, run.state, t, [&](Stage ran) {
    if (ran == Stage::reload_all || ran == Stage::reload_from_alarm) run.reloads.push_back(ran);
    if (!written && *name && t.time.serial() >= start + 10) {
      t.dir.write(name, bytes);
      written = true;
    }
  });
  return run;
}
}  // namespace

// What another program writes into a data file shows within the minute, through the reload that reads
// that file (the month file of this day in history among them); a clock whose files stay as they are
// reads none of them again.
TEST(DataWatch, AFileAnotherProgramChangedIsReadAgainWithinTheMinute) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<Stage> reloads;
  } cases[] = {
      {"", "", {Stage::reload_all}},
      {"notepad.dat", notes + "03-01-2024\r\nImported note\r\n*\r\n", {Stage::reload_all, Stage::reload_all}},
      {"alrm.dat", "03-01-2024\r\nE11:00:35Tea\r\n", {Stage::reload_all, Stage::reload_from_alarm}},
      {"almanac.dat", "LDesk\r\n03-01(Synced event)\r\n", {Stage::reload_all, Stage::reload_from_alarm}},
      {"Mar.dat", "E03011932 Written meanwhile\r\n", {Stage::reload_all, Stage::reload_from_alarm}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.name ? c.name : "no change");
    ClockRun run = run_clock(c.name, c.bytes, 75);  // past the turn of 10:21
    EXPECT_EQ(run.reloads, c.reloads);
    const std::string name = c.name;
    const auto& lines = run.state.notepad_lines;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Imported note") != lines.end(), name == "notepad.dat");
    EXPECT_EQ(run.state.alarm.alarm_time, name == "alrm.dat" ? "11:00:35" : "07:00:35");
    EXPECT_EQ(run.state.today_event, name == "almanac.dat" ? "(Synced event)" : "(Spring term)");
    EXPECT_EQ(run.state.facts.history.size(), name == "Mar.dat" ? 1U : 0U);
  }
}

// The program's own writes are no other program's: deleting notepad.dat from the menu leaves today's notes
// on the clock until a reload, and a key that stops the ringing alarm stores it without a reload to come.
TEST(DataWatch, TheProgramsOwnWritesBringNoReload) {
  const struct {
    const char* what;
    const char* alarm_time;
    std::string typed;  // 3 s after the start
  } cases[] = {
      {"notepad.dat deleted", "07:00:35", "m53\ry\r1"},
      {"the alarm stopped by a key", "10:20:35", "x1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 20, 32);
    t.dir.write("notepad.dat", notes);
    t.dir.write("alrm.dat", std::string("03-01-2024\r\nE") + c.alarm_time + "Up\r\n");
    t.dir.write("almanac.dat", almanac);
    ProgramState state;
    state.today = "03-01-2024";
    state.notepad_shown = LeftPane::notepad;
    std::vector<Stage> reloads;
    t.keys.type_after(3.2, c.typed);
    t.keys.stop_after(60);
    run_until_script_ends(Stage::reload_all, state, t, [&](Stage ran) {
      if (ran == Stage::reload_all || ran == Stage::reload_from_alarm) reloads.push_back(ran);
    });
    EXPECT_EQ(reloads, std::vector<Stage>{Stage::reload_all});
    EXPECT_EQ(state.notepad_lines.front(), "Water the plants");
  }
}
