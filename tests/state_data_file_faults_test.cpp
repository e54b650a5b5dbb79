// The loading stages and the writers against files that misbehave: read errors injected through the
// test file system, and files as older machines wrote them.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "state/data_files.h"
#include "support/crlf_text.h"
#include "support/test_platform.h"

namespace {
using Lines = std::vector<std::string>;

Stage start(ProgramState& state, TestPlatform& t) {
  state.command_tail.clear();
  return run_stages(Stage::start, state, t.platform, Stage::choose_quotation);
}

// What start-up took from the files, in one text to compare.
std::string loaded(const ProgramState& state) {
  std::string text = "notes:";
  for (int i = 0; i < state.notepad_count; ++i) text += " " + state.notepad_lines[i];
  text += " | shown " + std::to_string(state.notepad_shown == LeftPane::notepad);
  text += " | alarm " + state.alarm.alarm_date + " " + std::string(alarm_state_letter(state.alarm.alarm_state)) +
          state.alarm.alarm_time + " " + state.alarm.alarm_message;
  text += " | label " + state.pane_label + " | port " + state.com_port + " | event " + state.today_event;
  text += " | history:";
  for (const auto& entry : state.facts.history) text += " " + entry.year + entry.text;
  return text;
}

const Lines notepad = {"03-01-2024", "Buy milk", "Call Ann", "*"};
const Lines alarm = {"03-01-2024", "E07:30:35Dentist"};
const Lines almanac = {"LDesk", "PORT=COM2:", "03-01(Birthday)"};
const Lines march = {"E03011990 First", "E03011991 Second"};

void put_all(TestPlatform& t) {
  t.dir.write("notepad.dat", crlf(notepad));
  t.dir.write("alrm.dat", crlf(alarm));
  t.dir.write("almanac.dat", crlf(almanac));
  t.dir.write("Mar.dat", crlf(march));
}

// A read error part way through a file: start-up keeps what was read before it and goes on.
TEST(ReadError, StartUpGoesOnWithWhatWasRead) {
  const struct {
    const char* file;
    int lines_before;
    const char* expected;
  } cases[] = {
      {"notepad.dat", 2,
       "notes: Buy milk | shown 1 | alarm 03-01-2024 E07:30:35 Dentist | label Desk | port COM2: | event "
       "(Birthday) | history: 1990First 1991Second"},
      {"alrm.dat", 1,
       "notes: Buy milk Call Ann | shown 1 | alarm 03-01-2024   | label Desk | port COM2: | event (Birthday) | "
       "history: 1990First 1991Second"},
      {"almanac.dat", 1,
       "notes: Buy milk Call Ann | shown 1 | alarm 03-01-2024 E07:30:35 Dentist | label Desk | port  | event  | "
       "history: 1990First 1991Second"},
      {"Mar.dat", 1,
       "notes: Buy milk Call Ann | shown 1 | alarm 03-01-2024 E07:30:35 Dentist | label Desk | port COM2: | event "
       "(Birthday) | history: 1990First"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TestPlatform t;
    put_all(t);
    t.files.fail_reading(c.file, EIO, c.lines_before);
    ProgramState state;
    EXPECT_EQ(start(state, t), Stage::redraw_clock_screen);
    EXPECT_EQ(loaded(state), c.expected);
  }
}

// Deleting today's notes from a notepad.dat that cannot be read whole would write back only what
// was read: the command is abandoned instead, and the file stays as it was.
TEST(ReadError, DeletingTodaysNotesIsAbandoned) {
  for (int lines_before : {0, 1, 3, 4}) {
    SCOPED_TRACE(lines_before);
    TestPlatform t;
    const std::string old = crlf(notepad) + crlf({"03-02-2024", "Tomorrow", "*"});
    t.dir.write("notepad.dat", old);
    t.files.fail_reading("notepad.dat", EIO, lines_before);
    ProgramState shown;
    shown.today = "03-01-2024";
    const FileResult deleted = mark_today_notes_deleted(shown, "03-01-2024", t.files);
    EXPECT_EQ(deleted.error, std::errc::io_error);
    EXPECT_EQ(deleted.reason(), "Input/output error");

    ProgramState state;
    state.today = "03-01-2024";
    t.keys.type("2\r");
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::choose_quotation);
    EXPECT_EQ(t.dir.read("notepad.dat"), old);
  }
}

// The user sees "Wait..." while the files load, not the screen before it.
TEST(ReadError, WaitIsOnTheScreenWhileTheFilesAreRead) {
  TestPlatform t;
  put_all(t);
  std::vector<std::string> seen;
  t.files.before_read = [&](std::string_view name) {
    seen.push_back(std::string(name) + ": " + t.display.frame.row_text(11, 36, 42));
  };
  ProgramState state;
  t.console.print_at(11, 36, "Before!");
  t.console.present();
  EXPECT_EQ(start(state, t), Stage::redraw_clock_screen);
  EXPECT_EQ(seen, (Lines{"notepad.dat: Wait...", "alrm.dat: Wait...", "almanac.dat: Wait...", "Mar.dat: Wait..."}));
}

// Old files: CR alone as the line end, a byte-order mark, a DOS end-of-file byte with leftovers after
// it. Every reader and the deletion of today's notes take them as the same lines.
TEST(OldFiles, EveryReaderTakesTheSameLines) {
  const struct {
    const char* name;
    std::string_view start, end, end_of_file;
    bool last_line_ended = true;
    bool leftovers = false;  // after the end-of-file byte
  } styles[] = {
      {"CrLf", "", "\r\n", ""},
      {"Lf", "", "\n", ""},
      {"CrAlone", "", "\r", ""},
      {"ByteOrderMark", "\xEF\xBB\xBF", "\r\n", ""},
      {"EndOfFileByte", "", "\r\n", "\x1a"},
      {"EndOfFileBytesAfterAnUnendedLine", "", "\n", "\x1a\x1a", false},
      {"LeftoversAfterTheEndOfFileByte", "", "\r\n", "\x1a", true, true},
  };
  const std::string expected =
      "notes: Buy milk Call Ann | shown 1 | alarm 03-01-2024 E07:30:35 Dentist | label Desk | port COM2: | event "
      "(Birthday) | history: 1990First 1991Second";
  for (const auto& style : styles) {
    SCOPED_TRACE(style.name);
    TestPlatform t;
    const auto bytes = [&](const Lines& lines, const Lines& leftovers) {
      std::string text(style.start);
      for (const auto& line : lines) text += line + std::string(style.end);
      if (!style.last_line_ended) text.resize(text.size() - style.end.size());
      text += style.end_of_file;
      if (style.leftovers) text += crlf(leftovers);
      return text;
    };
    t.dir.write("notepad.dat", bytes(notepad, {"03-01-2024", "Left over", "*"}));
    t.dir.write("alrm.dat", bytes(alarm, {"12-24-1993"}));
    t.dir.write("almanac.dat", bytes(almanac, {"LLeft over", "03-01(Left over)"}));
    t.dir.write("Mar.dat", bytes(march, {"E03011999 Left over"}));
    ProgramState state;
    EXPECT_EQ(start(state, t), Stage::redraw_clock_screen);
    EXPECT_EQ(loaded(state), expected);

    // The leftovers would be lost in a rewrite, which writes back what the readers see.
    const std::string notes_before = t.dir.read("notepad.dat");
    const FileResult marked = mark_today_notes_deleted(state, "03-02-2024", t.files);
    if (style.leftovers) {
      EXPECT_EQ(marked.error, FileFault::text_after_end_mark);
      EXPECT_EQ(t.dir.read("notepad.dat"), notes_before);
    } else {
      ASSERT_TRUE(marked);
      EXPECT_EQ(t.dir.read("notepad.dat"), crlf({"Deleted 03-02-2024", "Buy milk", "Call Ann", "*"}));
    }
    // An append lands where the readers see it: before the first end-of-file byte.
    ASSERT_TRUE(append_almanac_line(t.files, "03-02(Added)"));
    ProgramState next_day;
    next_day.today = "03-02-2024";
    load_almanac(next_day, t.files);
    EXPECT_EQ(next_day.today_event, "(Added)");
  }
}

}  // namespace

namespace {
// A file whose end ends its last block, as an editor leaves it: an added note stays a block of its own
// instead of becoming that block's lines, and a file whose block is closed gets no second "*".
TEST(OldFiles, ANoteAddedAfterABlockThatTheFileEndsIsABlockOfItsOwn) {
  const struct {
    const char* name;
    std::string before;
    std::string after;  // once "03-02-2024", "New" has been added
  } files[] = {
      {"LineUnended", "03-01-2024\r\nBuy milk", "03-01-2024\r\nBuy milk\r\n*\r\n03-02-2024\r\nNew\r\n*\r\n"},
      {"NoStar", "03-01-2024\r\nBuy milk\n", "03-01-2024\r\nBuy milk\n*\r\n03-02-2024\r\nNew\r\n*\r\n"},
      {"EndOfFileByte", "03-01-2024\r\nBuy milk\r\n\x1a", "03-01-2024\r\nBuy milk\r\n*\r\n03-02-2024\r\nNew\r\n*\r\n"},
      {"Closed", "03-01-2024\r\nBuy milk\r\n*\r\n", "03-01-2024\r\nBuy milk\r\n*\r\n03-02-2024\r\nNew\r\n*\r\n"},
      {"Missing", "", "03-02-2024\r\nNew\r\n*\r\n"},
  };
  const std::vector<NotepadEntry> added = {{"03-02-2024", false, {"New"}}};
  for (const auto& file : files) {
    for (const bool one_block : {true, false}) {
      SCOPED_TRACE(std::string(file.name) + (one_block ? ", the clock's note" : ", the import's blocks"));
      TestPlatform t;
      if (!file.before.empty()) t.dir.write("notepad.dat", file.before);
      const FileResult written = one_block ? append_notepad_block(t.files, "03-02-2024", {"New"})
                                           : append_new_notepad_blocks(t.files, [&](const auto&) { return added; });
      ASSERT_TRUE(written) << written.reason();
      EXPECT_EQ(t.dir.read("notepad.dat"), file.after);
      const NotepadEntries read = read_notepad_entries(t.files);
      ASSERT_FALSE(read.entries.empty());
      EXPECT_EQ(read.entries.back(), added.front());
    }
  }
}
}  // namespace
