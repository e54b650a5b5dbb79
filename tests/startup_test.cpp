/*
 * Takes the program from its command tail to the point where the clock screen is to be drawn, and
 * checks what the state then holds. Most tests write small data files, run the start-up stages in
 * a chain and read the notes, alarm, label, port and event from the state. Others run one stage,
 * or enter the chain at a later one, with the state filled in beforehand. Text on the screen,
 * bells and random seeds are read from the test platform.
 */
#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "startup/startup.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {
// Runs the start-up sequence up to the clock screen.
Stage start(ProgramState& state, TestPlatform& t, std::string_view tail = "") {
  state.command_tail = std::string(tail);
  // The last argument names a stage that still runs, so the result is the stage after it:
  // redraw_clock_screen once the quotation is chosen.
  return run_stages(Stage::start, state, t.platform, Stage::choose_quotation);
}
}  // namespace

TEST(StartUp, CommandTailSwitches) {
  // NC and NT are found anywhere in the tail, even inside a word: "anchor" stops the chimes and
  // "enter" the tick. ADD has to be all that is left once leading blanks are gone, so "add " with
  // a blank after it starts the clock.
  const struct {
    const char* tail;
    bool chimes_off, tick_off;
    Stage next;
  } cases[] = {
      {"", false, false, Stage::reload_all},         {"nc", true, false, Stage::reload_all},
      {"anchor", true, false, Stage::reload_all},    {"enter", false, true, Stage::reload_all},
      {"NCNT", true, true, Stage::reload_all},       {"nt nc", true, true, Stage::reload_all},
      {" add", false, false, Stage::add_event_mode}, {"ADD", false, false, Stage::add_event_mode},
      {"add ", false, false, Stage::reload_all},     {"add nc", true, false, Stage::reload_all},
      {"n", false, false, Stage::reload_all},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state;
    state.command_tail = c.tail;
    EXPECT_EQ(run_stage(Stage::start, state, t.platform), c.next) << c.tail;
    EXPECT_EQ(state.chimes_off, c.chimes_off) << c.tail;
    EXPECT_EQ(state.tick_off, c.tick_off) << c.tail;
  }
  EXPECT_EQ(normalise_command_tail("  add Nc x"), "ADD NC X");
}

TEST(StartUp, AddModeSkipsEverythingElse) {
  TestPlatform t;
  ProgramState state;
  state.command_tail = "add";
  run_stage(Stage::start, state, t.platform);
  EXPECT_TRUE(t.random.seeds.empty());
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 0);
  // The date is set even in this mode, although the seeding and the bell are skipped.
  EXPECT_EQ(state.today.text(), "03-01-2024");
}

TEST(StartUp, NoFilesAtAll) {
  TestPlatform t;
  t.time.set(2024, 3, 1, 10, 0, 30);
  ProgramState state;
  EXPECT_EQ(start(state, t), Stage::redraw_clock_screen);
  EXPECT_EQ(state.today.text(), "03-01-2024");
  EXPECT_EQ(state.notepad_count, 0);
  EXPECT_EQ(state.notepad_shown, LeftPane::calendar);
  EXPECT_EQ(state.alarm.alarm_date, "");
  EXPECT_EQ(state.alarm.alarm_time, "");
  EXPECT_EQ(state.alarm.alarm_state, AlarmState::none);
  EXPECT_EQ(state.today_event, "");
  EXPECT_EQ(state.pane_label_length, 0);
  EXPECT_EQ(state.com_port, "");
  ASSERT_EQ(t.random.seeds.size(), 1u);
  // The seed is the seconds since midnight: 10:00:30 gives 10 * 3600 + 30 = 36030.
  EXPECT_DOUBLE_EQ(t.random.seeds[0], 36030);
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 1);
  EXPECT_EQ(t.row(11, 36, 42), "Wait...");
  EXPECT_EQ(t.console.row(), 12);
}

TEST(StartUp, NotepadBlocksForToday) {
  TestPlatform t;
  // Today has three blocks, and their notes run together: two, then an empty line and "Third",
  // then "Unended", whose block the end of the file closes. That makes five. The block for 03-02
  // and the extra "*" add none, and a line may end in LF alone.
  t.dir.write("NOTEPAD.DAT",
              "03-01-2024\r\nBuy milk\r\nCall Ann\r\n*\r\n03-02-2024\r\nTomorrow\r\n*\r\n*\r\n"
              "03-01-2024\n\nThird\n*\n03-01-2024\r\nUnended");
  ProgramState state;
  start(state, t);
  EXPECT_EQ(state.notepad_shown, LeftPane::notepad);
  EXPECT_EQ(state.notepad_count, 5);
  const std::vector<std::string> expected{"Buy milk", "Call Ann", "", "Third", "Unended", ""};
  ASSERT_GE(state.notepad_lines.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(state.notepad_lines[i], expected[i]) << i;
}

TEST(StartUp, ManyNotesAreAllKept) {
  TestPlatform t;
  std::string file = "03-01-2024\r\n";
  for (int i = 0; i < 14; ++i) file += "note " + std::to_string(i) + "\r\n";
  t.dir.write("notepad.dat", file + "*\r\n");
  ProgramState state;
  start(state, t);
  EXPECT_EQ(state.notepad_count, 14);
  EXPECT_EQ(state.notepad_lines[13], "note 13");
  // The end marker is stored after the last note but not counted, so the lines number one more
  // than the notes.
  EXPECT_EQ(state.notepad_lines[14], "*");
}

TEST(StartUp, AlarmLineForms) {
  // The date is kept as written and not compared with today. Only a capital E enables the alarm,
  // and the time is taken only when all eight characters are there: "E07:30" gives an enabled
  // alarm with no time.
  const struct {
    const char* file;
    const char *date, *time, *message;
    AlarmState state;
  } cases[] = {
      {"12-24-1993\r\nE07:30:35Dentist\r\n", "12-24-1993", "07:30:35", "Dentist", AlarmState::enabled},
      {"12-24-1993\r\nE07:30:35\r\n", "12-24-1993", "07:30:35", "", AlarmState::enabled},
      {"12-24-1993\r\nE07:30\r\n", "12-24-1993", "", "", AlarmState::enabled},
      {"03-01-2024\r\nDDisabled 14:02Dentist\r\n", "03-01-2024", "", "", AlarmState::none},
      {"03-01-2024\r\ne07:30:35Dentist\r\n", "03-01-2024", "", "", AlarmState::none},
      {"03-01-2024\r\n", "03-01-2024", "", "", AlarmState::none},
      {"", "", "", "", AlarmState::none},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.dir.write("alrm.dat", c.file);
    ProgramState state;
    start(state, t);
    EXPECT_EQ(state.alarm.alarm_date, c.date) << c.file;
    EXPECT_EQ(state.alarm.alarm_time, c.time) << c.file;
    EXPECT_EQ(state.alarm.alarm_message, c.message) << c.file;
    EXPECT_EQ(state.alarm.alarm_state, c.state) << c.file;
  }
}

TEST(StartUp, DisabledLineKeepsTheAlarmInMemory) {
  TestPlatform t;
  ProgramState state;
  state.alarm = {"01-01-2000", "07:30:35", "Dentist", AlarmState::enabled};
  t.dir.write("alrm.dat", "03-01-2024\r\nDDisabled 14:02Dentist\r\n");
  // First and last stage are the same, so the alarm's stage runs alone on the state prepared
  // above. The D line replaces the date but leaves the time and the enabled state as they were.
  run_stages(Stage::reload_from_alarm, state, t.platform, Stage::reload_from_alarm);
  EXPECT_EQ(state.alarm.alarm_date, "03-01-2024");
  EXPECT_EQ(state.alarm.alarm_time, "07:30:35");
  EXPECT_EQ(state.alarm.alarm_state, AlarmState::enabled);
}

TEST(StartUp, AlmanacLines) {
  TestPlatform t;
  // Reading ends at the first event for today, so the second event, the later label and COM1
  // change nothing.
  t.dir.write("almanac.dat",
              "LLunch at noon\r\nPORT=COM2:\r\n03-01(First)\r\n03-01(Second)\r\nLLater\r\nPORT=COM1:\r\n");
  ProgramState state;
  start(state, t);
  EXPECT_EQ(state.pane_label, "Lunch at noon");
  EXPECT_EQ(state.pane_label_length, 13);
  EXPECT_EQ(state.com_port, "COM2:");
  EXPECT_EQ(state.today_event, "(First)");
}

TEST(StartUp, EmptyLabelLineLeavesTheDefault) {
  TestPlatform t;
  t.dir.write("almanac.dat", "L\r\n12-25(Christmas)\r\n");
  ProgramState state;
  start(state, t);
  // A length of 0 is how the state says that no label was given.
  EXPECT_EQ(state.pane_label_length, 0);
  EXPECT_EQ(state.today_event, "");
}

TEST(StartUp, InvalidPortIsReportedAndALaterOneCounts) {
  TestPlatform t;
  t.dir.write("almanac.dat", "PORT=COM3:\r\nPORT=COM1:\r\nPORT=COM9:\r\n");
  // One ENTER for each of the two invalid ports; COM1 between them asks for nothing. COM9 comes
  // last and clears the port that COM1 had set.
  t.keys.type("\r\r");
  ProgramState state;
  start(state, t);
  EXPECT_EQ(state.com_port, "");
  EXPECT_EQ(t.row(12, 1, 40), "Invalid COM PORT entered in ALMANAC.DAT.");
  EXPECT_EQ(t.row(23, 33, 58), "Press ENTER to continue.? ");
  EXPECT_TRUE(t.keys.empty()) << "asked once for each invalid line";
}

TEST(StartUp, QuotationIndexIsOddAndInRange) {
  const struct {
    double random;
    int index;
  } cases[] = {{0.0, 1}, {0.999999, 361}, {0.5, 181}, {1.0 / 362, 1}, {2.0 / 362, 3}, {361.5 / 362, 361}};
  // The expected values follow from random * 362 cut to a whole number, with an even result raised
  // by one: 0.5 gives 181, 2.0 / 362 gives 2 and so 3. The highest result is 361, which is odd
  // already, so the index never passes it.
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state;
    t.random.values = {c.random};
    EXPECT_EQ(choose_quotation(state, t.platform), Stage::redraw_clock_screen);
    EXPECT_EQ(state.quote_index, c.index) << c.random;
  }
}

TEST(StartUp, BadFilesNeverCrash) {
  TestPlatform t;
  std::string binary;
  for (int i = 0; i < 256; ++i)
    if (i != 26) binary.push_back(static_cast<char>(i));  // 26 would end the file
  const std::string long_line(200000, 'x');
  t.dir.write("notepad.dat", "03-01-2024\r\n" + long_line + "\r\n" + binary);
  t.dir.write("alrm.dat", "E\r\n");
  // Besides the raw bytes and the overlong label, the almanac ends in lines too short for their
  // kind: PORT without a value, an empty line and half a date.
  t.dir.write("almanac.dat", binary + "\r\nL" + long_line + "\r\nPORT\r\n\r\n03-0");
  ProgramState state;
  EXPECT_EQ(start(state, t), Stage::redraw_clock_screen);
  EXPECT_EQ(state.notepad_lines[0], long_line.substr(0, longest_line));
  // The limit applies to the whole line, and its leading L is not part of the label, hence one
  // less.
  EXPECT_EQ(state.pane_label_length, longest_line - 1);
  // The first line of the file is taken as the date, whatever it holds.
  EXPECT_EQ(state.alarm.alarm_date, "E");
}

// Each reload reads every file of the day once, in order, and reload_from_alarm leaves the notepad out:
// the notes it keeps are those of the last full reload.
TEST(StartUp, ReloadsReadEachFileOnceAndOnlyTheFullOneTheNotepad) {
  const struct {
    Stage entry;
    std::vector<std::string> read;
    int notes;
  } cases[] = {
      {Stage::reload_all, {"notepad.dat", "alrm.dat", "almanac.dat", "Mar.dat"}, 1},
      {Stage::reload_from_alarm, {"alrm.dat", "almanac.dat", "Mar.dat"}, 0},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 10, 0, 30);
    t.dir.write("notepad.dat", "03-01-2024\r\nBuy milk\r\n*\r\n");
    t.dir.write("Mar.dat", "E03011990 First\r\n");
    std::vector<std::string> read;
    t.files.before_read = [&](std::string_view name) { read.emplace_back(name); };
    ProgramState state;
    // The run enters after the start stage, which would have set the date, so it is given here;
    // its month picks Mar.dat.
    state.today = "03-01-2024";
    EXPECT_EQ(run_stages(c.entry, state, t.platform, Stage::choose_quotation), Stage::redraw_clock_screen);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(state.notepad_count, c.notes);
    ASSERT_EQ(state.facts.history.size(), 1u);
    EXPECT_EQ(state.facts.history[0].text, "First");
  }
}
