/*
 * Drives the clock screen's stages over a fake platform and checks what they leave behind: sounds,
 * screen rows, the program state and the alarm file. Some tests call the stages one by one, in the
 * order the dispatcher would take them, to pin the stage that each returns. Others script key
 * presses and a stop time, hand the state to the dispatcher loop, and then read back the recorded
 * events. The fake clock decides when things happen, so tests start it a few seconds before the
 * minute or alarm they are about. Tune events are compared by name, which makes the expected
 * sequences plain lists of strings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "app/dispatcher.h"
#include "platform/text.h"
#include "screen/alarm.h"
#include "screen/clock_loop.h"
#include "screen/tunes.h"
#include "support/test_platform.h"
#include "support/tune_names.h"

namespace {
// The tunes played, by name, in order.
std::vector<std::string> tunes_played(const TestPlatform& t) {
  std::vector<std::string> names;
  for (const SoundEvent& e : t.sound_output.events)
    if (e.kind == SoundEvent::Kind::tune) names.push_back(tune_name(e.tune));
  return names;
}

// When each alarm tune began, in seconds after `start`.
std::vector<double> alarm_rings(const TestPlatform& t, double start) {
  std::vector<double> rings;
  const std::vector<std::string> names = tunes_played(t);
  // Counts tunes only. The && below tests the kind first, so k does not move for beeps and ticks
  // and stays in step with names, which has no entries for them.
  std::size_t k = 0;
  for (const SoundEvent& e : t.sound_output.events)
    if (e.kind == SoundEvent::Kind::tune && names[k++] == "alarm") rings.push_back(e.at - start);
  return rings;
}

// The tune names expected on an hour: hour_with(2) gives "hour", "strike", "strike".
std::vector<std::string> hour_with(int strikes) {
  std::vector<std::string> names{"hour"};
  names.insert(names.end(), static_cast<std::size_t>(strikes), "strike");
  return names;
}

// A state dated 1 March 2024, the date most tests also put on the fake clock. The date is held
// both as text in today and as numbers in facts, so a change to one needs the same change to the
// other.
ProgramState clock_state(bool chimes_off = false, bool tick_off = false) {
  ProgramState state;
  state.today = "03-01-2024";
  state.facts.month = 3, state.facts.day = 1, state.facts.year = 2024;
  state.chimes_off = chimes_off;
  state.tick_off = tick_off;
  return state;
}

// One cycle at the given time and, when it leads there, the minute path.
Stage cycle_and_minute_path(ProgramState& state, TestPlatform& t) {
  // When the cycle leads elsewhere, its stage is returned and minute_path is not run, so a test
  // that compares the result sees where the cycle really went.
  const Stage next = clock_cycle(state, t.platform);
  return next == Stage::minute_path ? minute_path(state, t.platform) : next;
}

// The record is two CRLF lines: the date, then a state letter followed directly by the time text
// and the message, as in "E07:30:35Wake up". The tests compare the file byte for byte, so the line
// ends matter.
void write_alarm(const TestPlatform& t, std::string_view date, std::string_view second_line) {
  t.dir.write("alrm.dat", std::string(date) + "\r\n" + std::string(second_line) + "\r\n");
}

}  // namespace

// Each row names the minute that is ending, so 10:59 expects eleven strikes and 12:59 expects one.
// nc silences the tunes but leaves beep and tick; nt silences beep and tick but leaves the tunes.
// A quarter with its tune silenced does not fall back to the beep, and a full hour leads to the
// reload even when nothing sounds.
TEST(MinuteSound, ByTheMinuteThatEnded) {
  const struct {
    int hour, minute;
    bool nc, nt;
    std::vector<std::string> tunes;
    int beeps, ticks;
    Stage next;
  } cases[] = {
      {10, 14, false, false, {"quarter past"}, 0, 1, Stage::redraw_clock_screen},
      {10, 29, false, false, {"half past"}, 0, 1, Stage::redraw_clock_screen},
      {10, 44, false, false, {"quarter to"}, 0, 1, Stage::redraw_clock_screen},
      {10, 59, false, false, hour_with(11), 0, 1, Stage::reload_from_alarm},
      {23, 59, false, false, hour_with(12), 0, 1, Stage::reload_from_alarm},
      {12, 59, false, false, hour_with(1), 0, 1, Stage::reload_from_alarm},
      {11, 59, false, false, hour_with(12), 0, 1, Stage::reload_from_alarm},
      {7, 10, false, false, {}, 1, 1, Stage::redraw_clock_screen},
      {10, 14, true, false, {}, 0, 1, Stage::redraw_clock_screen},
      {10, 59, true, false, {}, 0, 1, Stage::reload_from_alarm},
      {7, 10, true, false, {}, 1, 1, Stage::redraw_clock_screen},
      {10, 14, false, true, {"quarter past"}, 0, 0, Stage::redraw_clock_screen},
      {10, 59, false, true, hour_with(11), 0, 0, Stage::reload_from_alarm},
      {7, 10, false, true, {}, 0, 0, Stage::redraw_clock_screen},
      {10, 44, true, true, {}, 0, 0, Stage::redraw_clock_screen},
      {10, 59, true, true, {}, 0, 0, Stage::reload_from_alarm},
      {7, 10, true, true, {}, 0, 0, Stage::redraw_clock_screen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << (c.nc ? " NC" : "") << (c.nt ? " NT" : ""));
    TestPlatform t;
    // Second 58 makes a single cycle lead to the minute path, so one call of the helper covers the
    // whole turn.
    t.time.set(2024, 3, 1, c.hour, c.minute, 58);
    ProgramState state = clock_state(c.nc, c.nt);
    EXPECT_EQ(cycle_and_minute_path(state, t), c.next);
    EXPECT_EQ(tunes_played(t), c.tunes);
    EXPECT_EQ(t.sound_output.tones_at(minute_beep.hz), c.beeps);
    EXPECT_EQ(t.sound_output.tones_at(tick_tone.hz), c.ticks);
    // The total must equal the expected sounds, so an extra tone at some other pitch fails too.
    EXPECT_EQ(t.sound_output.events.size(), c.tunes.size() + c.beeps + c.ticks);
  }
}

// The turn comes about two seconds after the start, not at a fixed second. From 58.0 that is 60.0,
// shown as 10:15:00; from 59.2 it is 61.2, shown as 10:15:01.
TEST(MinutePath, ShowsSecond59ThenTheNewMinute) {
  const struct {
    int second;
    double fraction;
    const char *first, *then;
  } cases[] = {
      {58, 0.0, "10:14:59 am", "10:15:00 am"},
      {59, 0.2, "10:14:59 am", "10:15:01 am"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 14, c.second, c.fraction);
    ProgramState state = clock_state();
    ASSERT_EQ(clock_cycle(state, t.platform), Stage::minute_path);
    std::string before_new_reading;
    // Installed after the cycle so that its first call falls inside minute_path, while row 3 still
    // has what the path drew before reading the clock again. Later calls leave the saved text
    // alone, and returning 0.0 adds no working time.
    t.time.work = [&] {
      if (before_new_reading.empty()) before_new_reading = t.row(3, 5, 15);
      return 0.0;
    };
    EXPECT_EQ(minute_path(state, t.platform), Stage::redraw_clock_screen);
    EXPECT_EQ(before_new_reading, c.first);
    EXPECT_EQ(t.row(3, 5, 15), c.then);
    // The path leaves cycle_minute at the minute that ended, although the screen already shows
    // 10:15.
    EXPECT_EQ(state.cycle_minute, "14");
  }
}

TEST(MinutePath, QuarterPastTuneStartsInTheBackgroundAtTheTurn) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 10, 14, 58);
  const double start = t.time.serial();
  ProgramState state = clock_state();
  cycle_and_minute_path(state, t);
  ASSERT_EQ(tunes_played(t), std::vector<std::string>{"quarter past"});
  // The chime is the last event because the path starts it at the turn, after the tick.
  const SoundEvent& chime = t.sound_output.events.back();
  EXPECT_TRUE(chime.tune.background);
  EXPECT_NEAR(chime.at - start, 2.0, 0.1);
  EXPECT_NEAR(t.time.serial() - start, 2.0, 0.1) << "the chime does not hold the program";
}

// The clock reads 24:00:00 in the last half second of the day: that is hour 0.
TEST(MinutePath, MidnightReadAs24StrikesTwelve) {
  TestPlatform t;
  // 57.6 is read as second 58, which leads to the minute path. Two seconds later the clock stands
  // at 59.6, inside the half second that reads as 24:00:00.
  t.time.set(2024, 3, 1, 23, 59, 57, 0.6);
  ProgramState state = clock_state();
  EXPECT_EQ(cycle_and_minute_path(state, t), Stage::reload_from_alarm);
  EXPECT_EQ(tunes_played(t), hour_with(12));
  EXPECT_EQ(t.row(3, 5, 15), "12:00:00 am");
  EXPECT_EQ(state.screen_message, "-New Date; re-boot-");
}

TEST(MinutePath, MidnightNoticeGrowsTo57AndStops) {
  const std::string notice = "-New Date; re-boot-";
  // One state is carried through four midnights, each on a fresh platform, so the message can
  // build up. The notice has 19 characters: three copies make 57, and the fourth midnight adds
  // nothing.
  ProgramState state = clock_state();
  int day = 1;
  for (std::size_t expected : {19u, 38u, 57u, 57u}) {
    TestPlatform t;
    t.time.set(2024, 3, day++, 23, 59, 58);
    cycle_and_minute_path(state, t);
    EXPECT_EQ(state.screen_message.size(), expected);
  }
  EXPECT_EQ(state.screen_message, notice + notice + notice);
  EXPECT_EQ(state.today, "03-01-2024") << "today does not follow the clock";

  // The notice is appended to a message already there. It needs both the turn of the day and the
  // chimes: 12:59 turning to 1 pm adds nothing, and neither does midnight with chimes off.
  const struct {
    int hour;
    bool nc;
    const char* after;
  } cases[] = {{23, false, "Meeting-New Date; re-boot-"}, {12, false, "Meeting"}, {23, true, "Meeting"}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, c.hour, 59, 58);
    ProgramState s = clock_state(c.nc);
    s.screen_message = "Meeting";
    cycle_and_minute_path(s, t);
    EXPECT_EQ(s.screen_message, c.after);
  }
}

// Keys typed during the path neither cut its waits short nor cost the hour: the tune, the strikes,
// the notice and the reload all come, and the keys wait for the first cycle after the redraw.
TEST(MinutePath, KeysDuringThePathWaitForTheCycleAfterTheHour) {
  // All three moments lie before the turn at 2.0 seconds, the last of them only just.
  for (const double key_at : {0.4, 1.5, 1.99}) {
    SCOPED_TRACE(key_at);
    TestPlatform t;
    t.time.set(2024, 3, 1, 23, 59, 58);
    const double start = t.time.serial();
    t.keys.press_after(key_at, "x");
    t.keys.press_after(key_at, keys::escape);
    ProgramState state = clock_state();
    EXPECT_EQ(cycle_and_minute_path(state, t), Stage::reload_from_alarm);
    EXPECT_EQ(tunes_played(t), hour_with(12));
    EXPECT_EQ(state.screen_message, "-New Date; re-boot-");
    // A wait that returned at once because a key was pending would be repeated many times and
    // record a pause for each, so a small count shows that the path really waited.
    EXPECT_LE(t.keys.pauses.size(), 3u) << "no tight loop while the keys wait";
    EXPECT_GE(t.time.serial() - start, 2.0);
    // Both keys must still be queued, in the order typed; the path may neither use nor drop them.
    EXPECT_EQ(t.platform.console.poll_key(), "x");
    EXPECT_EQ(t.platform.console.poll_key(), keys::escape);
  }
}

namespace {
// The time line of row 3 as the clock's "hh:mm:ss".
std::string shown_clock_time(const ScreenGrid& grid) {
  const std::string line = grid.row_text(3, 5, 15);
  const std::size_t colon = line.find(':');
  // The remainder by 12 turns 12 into 0 before pm adds 12. So "12:00:00 am" becomes 00:00:00,
  // "12:00:00 pm" becomes 12:00:00 and "1:05:09 pm" becomes 13:05:09.
  int hour = static_cast<int>(text_value(line.substr(0, colon))) % 12;
  if (line.find("pm") != std::string::npos) hour += 12;
  char text[16];
  std::snprintf(text, sizeof text, "%02d%s", hour, line.substr(colon, 6).c_str());
  return text;
}
}  // namespace

// Every second stays on the screen while a tune plays: each screen the user sees shows the clock's
// own second, and no second of the run is left out. The tunes play along with the seconds.
TEST(Tunes, EverySecondStaysOnTheScreenWhileTheyPlay) {
  const struct {
    const char* what;
    int hour, minute, second;
    const char* alarm_time;  // "" for none
    std::vector<std::string> tunes;
    int blinking_seconds;  // shown with the ringing alarm's message
    const char* message;   // the screen message at the end
  } cases[] = {
      {"the hour at 1", 0, 59, 50, "", hour_with(1), 0, ""},
      {"the hour at 12", 11, 59, 50, "", hour_with(12), 0, ""},
      {"midnight", 23, 59, 50, "", hour_with(12), 0, "-New Date; re-boot-"},
      {"the alarm", 7, 30, 30, "07:30:35", {"alarm"}, 3, "Wake up"},
  };
  constexpr double run = 45;  // beyond the twelve strikes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.time.set(2024, 3, 1, c.hour, c.minute, c.second, 0.3);
    const double start = t.time.serial();
    ProgramState state = clock_state();
    if (*c.alarm_time) state.alarm = {"03-01-2024", c.alarm_time, "Wake up", AlarmState::enabled};
    std::vector<std::string> shown;
    std::set<std::string> blinking;
    // Runs for each screen presented and compares its time line with the clock at that same
    // moment, so a screen drawn late fails here even if the right second follows.
    t.display.on_present = [&](const ScreenGrid& grid, int, bool) {
      std::string now = t.clock.time_text();
      // In the last half second of the day the clock's text starts with 24, while the screen shows
      // 12 am, which the helper gives as 00.
      if (now.starts_with("24")) now.replace(0, 2, "00");
      EXPECT_EQ(shown_clock_time(grid), now) << "at " << t.time.serial() - start << " s";
      // Repeated screens within one second are stored once, so the list can be compared with a
      // plain run of seconds.
      if (shown.empty() || shown.back() != now) shown.push_back(now);
      // A set, because a second may be presented several times. The cell is where the message line
      // begins, and the alarm row expects it to blink in three different seconds.
      if (grid.at(20, 31).blink) blinking.insert(now);
    };
    t.keys.stop_after(run);
    run_until_script_ends(Stage::redraw_clock_screen, state, t, [](Stage) {});
    // The expected list below takes its length from shown, so without this check a run that ended
    // early would still compare equal.
    ASSERT_GE(shown.size(), run);
    std::vector<std::string> every_second;
    // The start is rounded as the display rounds it: x:50.3 is first shown as 50, and entry k is k
    // seconds later.
    for (std::size_t k = 0; k < shown.size(); ++k)
      every_second.push_back(time_text_of(from_serial(std::round(start) + static_cast<double>(k))));
    EXPECT_EQ(shown, every_second);
    EXPECT_EQ(tunes_played(t), c.tunes);
    for (const SoundEvent& e : t.sound_output.events) {
      EXPECT_TRUE(e.kind != SoundEvent::Kind::tune || e.tune.background) << "a tune held the clock";
    }
    EXPECT_EQ(static_cast<int>(blinking.size()), c.blinking_seconds);
    EXPECT_EQ(state.screen_message, c.message);
  }
}

TEST(HourlyReload, PicksANewQuotation) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 10, 59, 58);
  t.random.values = {0.1};  // 36.2: line 37
  ProgramState state = clock_state(true);
  // Any value other than the expected 37 will do here, so that the final check proves a new choice
  // was made.
  state.quote_index = 5;
  std::vector<Stage> trace;
  t.keys.stop_after(5);
  run_until_script_ends(Stage::clock_cycle, state, t, [&](Stage ran) { trace.push_back(ran); });
  // Guards the iterator arithmetic below. Only the first six stages are compared, since the loop
  // goes on cycling until the script stops it.
  ASSERT_GE(trace.size(), 6u);
  EXPECT_EQ((std::vector<Stage>(trace.begin(), trace.begin() + 6)),
            (std::vector<Stage>{Stage::clock_cycle, Stage::minute_path, Stage::reload_from_alarm,
                                Stage::choose_quotation, Stage::redraw_clock_screen, Stage::clock_cycle}));
  EXPECT_EQ(state.quote_index, 37);
}

// The message blinks while the tune plays and the seconds go on; then the alarm is stored disabled.
TEST(Alarm, RingsWithTheBlinkingMessageAndIsStoredDisabled) {
  TestPlatform t;
  // 34.52 rounds to 35, so the very first cycle already reads the alarm's second.
  t.time.set(2024, 3, 1, 7, 30, 34, 0.52);
  write_alarm(t, "03-01-2024", "E07:30:35Wake up");
  ProgramState state = clock_state(true, true);
  // The alarm reaches the state through the reload stage, so its record in the file is parsed as
  // in a real run.
  run_stage(Stage::reload_from_alarm, state, t.platform);
  ASSERT_EQ(state.alarm.alarm_time, "07:30:35");

  // The cycle only marks the alarm as ringing and asks for a redraw. The tune starts in
  // ring_alarm, after the redraw, and the loop then goes back to cycling.
  EXPECT_EQ(clock_cycle(state, t.platform), Stage::redraw_clock_screen);
  EXPECT_TRUE(state.alarm_ringing);
  EXPECT_EQ(redraw_clock_screen(state, t.platform), Stage::ring_alarm);
  EXPECT_EQ(ring_alarm(state, t.platform), Stage::clock_cycle);
  ASSERT_EQ(tunes_played(t), std::vector<std::string>{"alarm"});
  EXPECT_TRUE(t.sound_output.events.back().tune.alert);
  EXPECT_TRUE(t.sound_output.events.back().tune.background);
  EXPECT_EQ(t.shell.alarm_messages, std::vector<std::string>{"Wake up"}) << "the alarm command hears of it once";

  // Each cycle shows the next second while the tune plays. The file must still hold the enabled
  // record, because the alarm is stored disabled only when the tune has ended.
  for (const char* second : {"35", "36", "37"}) {
    SCOPED_TRACE(second);
    EXPECT_EQ(clock_cycle(state, t.platform), Stage::open_main_menu);
    EXPECT_EQ(t.row(3, 5, 15), std::string("7:30:") + second + " am ");
    EXPECT_EQ(t.find("MESSAGE: Wake up"), std::make_pair(20, 31));
    EXPECT_TRUE(t.cell(20, 31).blink);
    EXPECT_EQ(t.cell(20, 31).fg, 14);
    EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nE07:30:35Wake up\r\n");
  }
  EXPECT_EQ(clock_cycle(state, t.platform), Stage::reload_from_alarm) << "the tune has ended";
  EXPECT_FALSE(state.alarm_ringing);
  // The disabled record keeps the hour and minute after the word "Disabled" but drops the seconds;
  // the date line and the message are unchanged.
  EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 07:30Wake up\r\n");
  EXPECT_EQ(tunes_played(t), std::vector<std::string>{"alarm"}) << "rung once";

  run_stages(Stage::reload_from_alarm, state, t.platform, Stage::redraw_clock_screen);
  EXPECT_EQ(t.find("MESSAGE: Wake up"), std::make_pair(20, 31));
  EXPECT_FALSE(t.cell(20, 31).blink) << "shown again in the scheme's colours";
  EXPECT_EQ(state.screen_message, "Wake up");
}

// A key while the alarm rings does what it does on the clock screen at once; the alarm has rung and
// is stored disabled, and the tune is left to end by itself.
TEST(Alarm, AKeyWhileItRingsOpensTheMenuOrEndsAndTheAlarmHasRung) {
  const struct {
    std::string key;
    Stage next;  // the stage the run stands at
  } cases[] = {{"x", Stage::main_menu}, {std::string(keys::escape), Stage::exit}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 7, 30, 30, 0.3);
    const double start = t.time.serial();
    write_alarm(t, "03-01-2024", "E07:30:35Wake up");
    ProgramState state = clock_state(true, true);
    // The run starts at 7:30:30.3, so the key arrives at about 36.3, while the tune that began at
    // second 35 is still playing.
    t.keys.press_after(6.0, c.key);
    t.keys.stop_after(20);
    std::vector<Stage> trace;
    double key_taken_at = 0;
    const Stage last = run_until_script_ends(Stage::reload_from_alarm, state, t, [&](Stage ran) {
      trace.push_back(ran);
      // The loop also passes through open_main_menu when no key was pressed, as the ringing cycles
      // do, so a filled clock_key marks the pass that took one.
      if (ran == Stage::open_main_menu && !state.clock_key.empty()) key_taken_at = t.time.serial() - start;
    });
    ASSERT_NE(std::find(trace.begin(), trace.end(), Stage::ring_alarm), trace.end());
    EXPECT_EQ(last, c.next) << "the menu waits for its key, or the program has ended";
    EXPECT_NEAR(key_taken_at, 6.0, 0.01) << "the key took effect at once";
    EXPECT_EQ(alarm_rings(t, start).size(), 1u);
    EXPECT_FALSE(state.alarm_ringing);
    EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 07:30Wake up\r\n");
  }
}

// The alarm command hears the message as its field shows it; one that cannot start is told after the
// alarm has rung and been stored.
TEST(Alarm, TheAlarmCommandGetsTheFieldAndAFailureIsTold) {
  // 64 characters against a field that shows 60: the command hears only the sixty a's, while the
  // file must keep the four b's as well.
  const std::string long_message = std::string(60, 'a') + "bbbb";
  const std::string told = "The alarm command could not be started (No such file or directory).";
  const struct {
    std::string message;
    bool fails;
    std::string heard;
  } cases[] = {
      {"Wake up", false, "Wake up"},
      {long_message, false, std::string(60, 'a')},
      {"Wake up", true, "Wake up"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 7, 30, 30, 0.3);
    write_alarm(t, "03-01-2024", "E07:30:35" + c.message);
    if (c.fails) t.shell.alarm_command_fault = FileResult::failed(ENOENT);
    ProgramState state = clock_state(true, true);
    t.keys.stop_after(20);
    bool told_while_ringing = false, told_after = false;
    run_until_script_ends(Stage::reload_from_alarm, state, t, [&](Stage) {
      // The conditional picks which flag to set, so one search for the text separates a notice
      // shown during the ringing from one shown after it.
      if (t.find(told) == std::make_pair(10, 7)) (state.alarm_ringing ? told_while_ringing : told_after) = true;
    });
    EXPECT_EQ(t.shell.alarm_messages, std::vector<std::string>{c.heard});
    EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nDDisabled 07:30" + c.message + "\r\n");
    EXPECT_FALSE(told_while_ringing) << c.message;
    EXPECT_EQ(told_after, c.fails) << c.message;
    // The stored fault text is gone by the end, also in the row where the command failed and the
    // user was told.
    EXPECT_TRUE(state.alarm_command_fault.empty());
  }
}

TEST(Alarm, RingsOnceAtSecond35OfItsMinuteOnItsDateOnly) {
  const struct {
    const char* what;
    const char* date;
    const char* record;
    bool nc, nt;
    int rings;
  } cases[] = {
      {"today", "03-01-2024", "E07:30:35Wake up", false, false, 1},
      {"under NC and NT", "03-01-2024", "E07:30:35Wake up", true, true, 1},
      {"another date", "03-02-2024", "E07:30:35Wake up", false, false, 0},
      {"disabled", "03-01-2024", "DDisabled 07:30Wake up", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.time.set(2024, 3, 1, 7, 30, 10, 0.8);
    const double start = t.time.serial();
    write_alarm(t, c.date, c.record);
    // Two minutes take the run past second 35 of the next minute as well, so an alarm that matched
    // on seconds alone would ring twice.
    t.keys.stop_after(120);
    ProgramState state = clock_state(c.nc, c.nt);
    run_until_script_ends(Stage::reload_from_alarm, state, t, [](Stage) {});
    int rings = 0;
    const auto names = tunes_played(t);
    for (std::size_t i = 0, k = 0; i < t.sound_output.events.size(); ++i) {
      const SoundEvent& e = t.sound_output.events[i];
      if (e.kind != SoundEvent::Kind::tune) continue;
      if (names[k++] == "alarm") {
        ++rings;
        // The clock rounds, so it reads 35 from 34.5 up to 35.5. Counted from the start at 10.8,
        // that is from 23.7 up to 24.7 seconds.
        EXPECT_GE(e.at - start, 24.5 - 0.8);
        EXPECT_LT(e.at - start, 25.5 - 0.8);
      }
    }
    EXPECT_EQ(rings, c.rings);
    // The first twelve characters are the date and its CRLF, which must survive whether or not the
    // alarm was rewritten.
    EXPECT_EQ(t.dir.read("alrm.dat").substr(0, 12), std::string(c.date) + "\r\n");
    if (c.rings) {
      EXPECT_EQ(state.alarm.alarm_state, AlarmState::disabled);
    }
  }
}

// Re-armed for the next minute each time it rings, the alarm must ring in every minute of a long
// run whose work between the clock's readings takes varying time.
TEST(Alarm, NeverMissedUnderJitteryWork) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 7, 29, 40, 0.61);
  // A fixed seed gives the same delays on each run, so a failure can be repeated.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> work(0.0, 0.6);
  t.time.work = [&] { return work(rng); };
  t.keys.stop_after(2 * 3600);
  ProgramState state = clock_state();
  // Minutes since midnight, starting at 7:30, which lets arm step over the full hours without
  // special handling.
  int minute = 7 * 60 + 30;
  auto arm = [&] {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:35", minute / 60, minute % 60);
    state.alarm = {"03-01-2024", buf, "Wake up", AlarmState::enabled};
  };
  arm();
  std::vector<std::string> rang_at;
  std::size_t tunes = 0;
  run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage ran) {
    // A pass through ring_alarm counts only if sounds have been added since the last one counted,
    // which keeps a repeated pass from being taken for a new ring.
    if (ran == Stage::ring_alarm && t.sound_output.events.size() > tunes) {
      tunes = t.sound_output.events.size();
      rang_at.push_back(t.clock.time_text().substr(0, 5));
    }
    // Armed again once this ringing has stored it disabled.
    if (ran == Stage::reload_from_alarm && !rang_at.empty() && state.alarm.alarm_state == AlarmState::disabled) {
      ++minute;
      arm();
    }
  });
  // Two hours from 7:29:40 hold 120 alarms, 7:30 to 9:29. The last falls due only about five
  // seconds before the end, so it is not insisted on.
  ASSERT_GE(rang_at.size(), 119u);
  for (std::size_t i = 0; i < rang_at.size(); ++i) {
    char want[32];
    // Ring i must come in minute 7:30 + i, so a missed or doubled minute fails at its own index.
    const int m = 7 * 60 + 30 + static_cast<int>(i);
    std::snprintf(want, sizeof want, "%02d:%02d", m / 60, m % 60);
    ASSERT_EQ(rang_at[i], want) << "alarm " << i;
  }
}

// The clock loop stops while the menu is open. An alarm dated today whose time passed meanwhile
// rings as soon as the loop resumes, once; one that passed before the program started does not.
TEST(Alarm, FallingDueWhileTheMenuIsOpenRingsWhenTheClockResumes) {
  // From 14:22:50.1 the clock first reads 14:23:35 after 44.4 seconds, which rounds to the
  // expected 44. With the menu open until 60.4 the ring moves to 60. In the midnight row the alarm
  // passes on the next day although it is dated the day before, and it must still ring.
  const struct {
    const char* what;
    int start_hour, start_minute, start_second;
    const char* alarm_date;
    const char* alarm_time;
    double menu_opens, menu_closes;  // seconds after the start; 0: the menu is not opened
    std::vector<double> rings;       // seconds after the start at which the alarm tune begins
  } cases[] = {
      {"due while the menu is open", 14, 22, 50, "03-01-2024", "14:23:35", 2.2, 60.4, {60}},
      {"due after the menu closed", 14, 22, 50, "03-01-2024", "14:23:35", 2.2, 20.4, {44}},
      {"due before the menu opened", 14, 23, 40, "03-01-2024", "14:23:35", 2.2, 20.4, {}},
      {"due before the program started", 14, 23, 40, "03-01-2024", "14:23:35", 0, 0, {}},
      {"another date", 14, 22, 50, "03-02-2024", "14:23:35", 2.2, 60.4, {}},
      {"disabled", 14, 22, 50, "03-01-2024", "Disabled 14:23", 2.2, 60.4, {}},
      {"past midnight, dated the old today", 23, 59, 50, "03-01-2024", "00:00:35", 2.2, 60.4, {60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    t.time.set(2024, 3, 1, c.start_hour, c.start_minute, c.start_second, 0.1);
    const double start = t.time.serial();
    ProgramState state = clock_state(true, true);
    // The state is enabled in each row, the "disabled" one included. There the text "Disabled
    // 14:23" alone must keep the alarm quiet, because it is not a time.
    state.alarm = {c.alarm_date, c.alarm_time, "Wake up", AlarmState::enabled};
    if (c.menu_opens > 0) {
      t.keys.press_after(c.menu_opens, "m");
      t.keys.press_after(c.menu_closes, "1");
    }
    t.keys.stop_after(90);
    run_until_script_ends(Stage::redraw_clock_screen, state, t, [](Stage) {});
    std::vector<double> rings = alarm_rings(t, start);
    // Whole seconds are enough to tell the resumed loop from the alarm's own second, and they
    // leave out the fractions.
    for (double& at : rings) at = std::round(at);
    EXPECT_EQ(rings, c.rings);
  }
}

// The dialogue refuses, and the missed-alarm check ignores, a time the clock's text can never equal.
TEST(Alarm, OnlyATimeTheClockReadsHasASecondOfTheDay) {
  // A valid text gives its second of the day: 07:30:35 is 7 * 3600 + 30 * 60 + 35 = 27035.
  // Anything but two-digit fields with colons, an hour up to 23 and a minute up to 59 gives -1.
  const std::pair<const char*, int> cases[] = {
      {"00:00:35", 35}, {"07:30:35", 27035}, {"23:59:35", 86375}, {"24:00:35", -1},       {"12:60:35", -1},
      {"7:30:35", -1},  {"07:30", -1},       {"07-30-35", -1},    {"Disabled 07:30", -1}, {"", -1}};
  for (const auto& [text, second] : cases) EXPECT_EQ(read_alarm_time(text), second) << text;
}

TEST(Alarm, AClockSetBackInTheMenuDoesNotRingTheAlarm) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 14, 22, 50, 0.1);
  ProgramState state = clock_state(true, true);
  state.alarm = {"03-01-2024", "14:23:35", "Wake up", AlarmState::enabled};
  t.keys.press_after(2.2, "m");
  // These keys go through the menu to set the clock to 14:00, some 23 minutes back.
  t.keys.type_after(3, "3\r14:00\r");
  // Without the change the clock would only reach about 14:23:20 by then, so a ring could come
  // only from the jump being taken for time that passed.
  t.keys.stop_after(30);
  int rings = 0;
  run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage ran) { rings += ran == Stage::ring_alarm; });
  // Shows that the clock was really set back; otherwise the missing ring would prove nothing about
  // the change.
  EXPECT_EQ(t.clock.time_text().substr(0, 5), "14:00");
  EXPECT_EQ(rings, 0);
}

// alrm.dat that cannot take the disabled alarm: the user is told, and the alarm in memory stays the
// one on disk, which has not rung yet as far as the file knows.
TEST(Alarm, AFailedStoreAfterRingingSaysSoAndKeepsTheAlarmOnDisk) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 7, 30, 35);
  write_alarm(t, "03-01-2024", "E07:30:35Wake up");
  ProgramState state = clock_state(true, true);
  run_stage(Stage::reload_from_alarm, state, t.platform);
  // Set only after the alarm has been loaded, so that the first write to fail is the one that
  // stores it disabled.
  t.files.write_error = ENOSPC;
  ASSERT_EQ(clock_cycle(state, t.platform), Stage::redraw_clock_screen);
  ASSERT_EQ(redraw_clock_screen(state, t.platform), Stage::ring_alarm);
  ASSERT_EQ(ring_alarm(state, t.platform), Stage::clock_cycle);
  Stage next = Stage::clock_cycle;
  // Steps through the ringing cycles until another stage comes up, with a limit so that a tune
  // that never ended would fail the test instead of hanging it. A reload would also end the loop,
  // and the check below would reject it: after a failed store the run goes straight to the
  // quotation.
  for (int cycles = 0; cycles < 10 && (next == Stage::clock_cycle || next == Stage::open_main_menu); ++cycles)
    next = run_stage(next, state, t.platform);
  EXPECT_EQ(next, Stage::choose_quotation);
  const auto [row, col] = t.find("ALRM.DAT could not be written (No space left on device); nothing was saved.");
  EXPECT_EQ(row, 10);
  // The notice stands still, unlike the message that blinked while the alarm rang.
  EXPECT_FALSE(t.cell(row, col).blink);
  EXPECT_EQ(state.alarm.alarm_state, AlarmState::enabled);
  EXPECT_EQ(state.alarm.alarm_time, "07:30:35");
  EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nE07:30:35Wake up\r\n");
}
