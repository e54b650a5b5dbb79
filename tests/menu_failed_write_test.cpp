// Every command that writes a data file, against a file system that refuses every write: the old
// content stays, and the command ends in the failure fallback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/dispatcher.h"
#include "state/data_files.h"
#include "support/test_platform.h"

namespace {
constexpr const char* notes = "03-01-2024\r\nBuy milk\r\n*\r\n";
constexpr const char* alarm = "12-24-1993\r\nE07:30:35Dentist\r\n";
// One line before the events and one event; a changed dialer port or an added event would show up
// as a difference here.
constexpr const char* almanac = "LDesk\r\n12-25(Christmas)\r\n";

// One command with the keys that bring it to its write, and the stage it must fall back to when
// that write is refused.
struct FailCase {
  const char* name;
  Stage stage;
  const char* typed;
  Stage expected;
  const char* message;  // shown on row 10 before the fallback; "" for none of its own
};

class RefusedWrite : public ::testing::TestWithParam<FailCase> {};

// The three files exist beforehand and all are compared afterwards, so a command that damages a
// file other than its own is caught too.
TEST_P(RefusedWrite, KeepsEveryFileAndFallsBack) {
  const FailCase& c = GetParam();
  TestPlatform t;
  t.dir.write("notepad.dat", notes);
  t.dir.write("alrm.dat", alarm);
  t.dir.write("almanac.dat", almanac);
  // This one setting refuses deleting as well as writing, which the DeleteNotepadFile row depends
  // on.
  t.files.write_error = ENOSPC;
  ProgramState state;
  state.today = "03-01-2024";
  // Puts memory and disk in step first; without it the comparison at the end would say nothing
  // about the command.
  load_alarm(state, t.files);
  // A command that changed the alarm in memory before its write had succeeded would differ from
  // this copy.
  const AlarmRecord on_disk = state.alarm;
  t.keys.type(c.typed);
  EXPECT_EQ(run_stage(c.stage, state, t.platform), c.expected);
  EXPECT_TRUE(t.keys.empty());
  EXPECT_EQ(t.dir.read("notepad.dat"), notes);
  EXPECT_EQ(t.dir.read("alrm.dat"), alarm);
  EXPECT_EQ(t.dir.read("almanac.dat"), almanac);
  EXPECT_TRUE(state.alarm == on_disk) << "the alarm in memory is the one on disk";
  if (*c.message) {
    const std::string_view message = c.message;
    // The message is centred. The alrm.dat text has 75 characters, so it starts at 1 + (80 - 75) /
    // 2 = 3; the notepad.dat text with 78 starts at column 2.
    EXPECT_EQ(t.find(message), std::make_pair(10, 1 + (80 - static_cast<int>(message.size())) / 2));
    ASSERT_FALSE(t.keys.wait_lengths.empty()) << "the message waits for nothing";
    // The last wait is the one compared, so a command may have waited earlier for other reasons.
    EXPECT_EQ(t.keys.wait_lengths.back(), 5) << "shown until a key or 5 seconds pass";
  }
}

// Most commands fall back to choose_quotation. Deleting the notepad file returns to main_menu, and
// add_event_mode ends the program, with its message checked in a test of its own because it stands
// on another row.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedWrite,
    ::testing::Values(FailCase{"SetAlarm", Stage::set_alarm, "y\r17:30\r\rWake up\r", Stage::choose_quotation,
                               "ALRM.DAT could not be written (No space left on device); nothing was saved."},
                      FailCase{"DisableAlarm", Stage::set_alarm, "y\rd\r", Stage::choose_quotation,
                               "ALRM.DAT could not be written (No space left on device); nothing was saved."},
                      FailCase{"AddNotes", Stage::notepad_maintenance, "1\r\rCall Ann\r*\r", Stage::choose_quotation,
                               "NOTEPAD.DAT could not be written (No space left on device); nothing was saved."},
                      FailCase{"DeleteTodaysNotes", Stage::notepad_maintenance, "2\r", Stage::choose_quotation,
                               "NOTEPAD.DAT could not be changed (No space left on device); nothing deleted."},
                      FailCase{"DeleteNotepadFile", Stage::notepad_maintenance, "3\ry\r", Stage::main_menu,
                               "NOTEPAD.DAT could not be deleted (No space left on device); nothing was deleted."},
                      FailCase{"AddEvent", Stage::add_event_mode, "07-04Independence Day\r", Stage::exit, ""},
                      FailCase{"DialerPort", Stage::phone_dialer, "2\r", Stage::choose_quotation,
                               "ALMANAC.DAT could not be written (No space left on device); nothing was saved."}),
    [](const auto& info) { return std::string(info.param.name); });

// The reason on row 15, from column 10 or as far left as it needs to stay on the row.
TEST(RefusedWrite, AddEventModeSaysWhyOnOneLineAndEndsWithAnErrorStatus) {
  // The text begins at column 10 if it then fits, otherwise where it ends exactly at column 80.
  // With 78 characters it starts at 80 - 78 + 1 = 3, with 72 at column 9; the 69 characters of the
  // directory case fit from column 10.
  const struct {
    int error;
    const char* message;
    int column;
  } cases[] = {
      {EISDIR, "ALMANAC.DAT could not be written (Is a directory); nothing was added.", 10},
      {EACCES, "ALMANAC.DAT could not be written (Permission denied); nothing was added.", 9},
      {ENOSPC, "ALMANAC.DAT could not be written (No space left on device); nothing was added.", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TestPlatform t;
    t.files.write_error = c.error;
    ProgramState state;
    t.keys.type("07-04Independence Day\r");
    EXPECT_EQ(run_stage(Stage::add_event_mode, state, t.platform), Stage::exit);
    EXPECT_NE(state.exit_status, 0);
    EXPECT_EQ(t.find(c.message), std::make_pair(15, c.column));
    EXPECT_EQ(t.find("has been added"), std::make_pair(0, 0));
    // A blank row below shows that the message was moved left and not continued on a second line.
    EXPECT_EQ(t.row(16), std::string(80, ' '));
  }
}

// Not a regular file: the real file system's refusal, in the same words.
TEST(RefusedWrite, AddEventModeToAFifo) {
  TestPlatform t;
  // No write_error is set here, so the refusal comes from the file layer finding a FIFO under the
  // name.
  ASSERT_EQ(::mkfifo((t.dir.path() + "/almanac.dat").c_str(), 0644), 0);
  ProgramState state;
  t.keys.type("07-04Independence Day\r");
  EXPECT_EQ(run_stage(Stage::add_event_mode, state, t.platform), Stage::exit);
  // Seven blanks and 73 characters make exactly 80, so the text starts at column 8 by the same
  // rule.
  EXPECT_EQ(t.row(15), "       ALMANAC.DAT could not be written (Not a regular file); nothing was added.");
}

// The same on the real file system: a directory where notepad.dat should be cannot take a block.
TEST(RefusedWrite, NotepadThatIsADirectory) {
  TestPlatform t;
  std::filesystem::create_directory(std::filesystem::path(t.dir.path()) / "notepad.dat");
  ProgramState state;
  state.today = "03-01-2024";
  t.keys.type("1\r\rCall Ann\r*\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::choose_quotation);
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(t.dir.path()) / "notepad.dat"));
  // Compares the beginning of the message and its row, and leaves the reason in brackets open.
  EXPECT_EQ(t.find("NOTEPAD.DAT could not be written (").first, 10) << t.row(10);
}

// A key ends the message at once, and is not taken as the first key of the clock screen.
TEST(RefusedWrite, AKeyEndsTheMessage) {
  TestPlatform t;
  t.dir.write("notepad.dat", notes);
  t.files.write_error = EROFS;
  ProgramState state;
  state.today = "03-01-2024";
  state.scheme = ColourScheme{14, 4, 1, 10, 13};
  t.keys.type("2\r");
  // Pressed one second into a wait of up to five; the elapsed time below must therefore be 1.
  t.keys.press_after(1, "x");
  const double before = t.time.serial();
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::choose_quotation);
  EXPECT_DOUBLE_EQ(t.time.serial() - before, 1);
  // The key was used up in ending the message, unlike the one that ends the date dialogue's error
  // screen, which goes on to the menu.
  EXPECT_EQ(t.console.poll_key(), "");
  const auto [row, col] = t.find("NOTEPAD.DAT could not be changed (Read-only file system); nothing deleted.");
  EXPECT_EQ(row, 10);
  EXPECT_EQ(t.cell(row, col).fg, 14) << "in the dialogue's colours";
  EXPECT_EQ(t.cell(row, col).bg, 1);
  EXPECT_EQ(t.cell(1, 1).bg, 1);
}

TEST(RefusedWrite, ALongReasonGoesOnToASecondLine) {
  TestPlatform t;
  // An error with a long description, chosen so that the message cannot fit in 80 columns.
  t.files.write_error = EOVERFLOW;
  ProgramState state;
  state.today = "03-01-2024";
  t.keys.type("y\r17:30\r\rWake up\r");
  EXPECT_EQ(run_stage(Stage::set_alarm, state, t.platform), Stage::choose_quotation);
  // The line breaks between words: up to nothing it has 78 characters, and was would make it 82.
  // Each part is centred by itself, so this one starts at 1 + (80 - 78) / 2 = 2.
  EXPECT_EQ(t.find("ALRM.DAT could not be written (Value too large for defined data type); nothing"),
            std::make_pair(10, 2));
  // The remaining 10 characters start at 1 + (80 - 10) / 2 = 36.
  EXPECT_EQ(t.find("was saved."), std::make_pair(11, 36));
}
}  // namespace
