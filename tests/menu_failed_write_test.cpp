// Every command that writes a data file, against a file system that refuses every write: the old
// content stays, and the command ends in the failure fallback.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/dispatcher.h"
#include "support/test_platform.h"

namespace {
constexpr const char* notes = "03-01-2024\r\nBuy milk\r\n*\r\n";
constexpr const char* alarm = "12-24-1993\r\nE07:30:35Dentist\r\n";
constexpr const char* almanac = "LDesk\r\n12-25(Christmas)\r\n";

struct FailCase {
  const char* name;
  Stage stage;
  const char* typed;
  Stage expected;
};

class RefusedWrite : public ::testing::TestWithParam<FailCase> {};

TEST_P(RefusedWrite, KeepsEveryFileAndFallsBack) {
  const FailCase& c = GetParam();
  TestPlatform t;
  t.dir.write("notepad.dat", notes);
  t.dir.write("alrm.dat", alarm);
  t.dir.write("almanac.dat", almanac);
  t.files.write_error = ENOSPC;
  ProgramState state;
  state.today = "03-01-2024";
  t.keys.type(c.typed);
  EXPECT_EQ(run_stage(c.stage, state, t.platform), c.expected);
  EXPECT_TRUE(t.keys.empty());
  EXPECT_EQ(t.dir.read("notepad.dat"), notes);
  EXPECT_EQ(t.dir.read("alrm.dat"), alarm);
  EXPECT_EQ(t.dir.read("almanac.dat"), almanac);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedWrite,
    ::testing::Values(FailCase{"SetAlarm", Stage::set_alarm, "y\r7:30\r\rDentist\r", Stage::choose_quotation},
                      FailCase{"DisableAlarm", Stage::set_alarm, "y\rd\r", Stage::choose_quotation},
                      FailCase{"AddNotes", Stage::notepad_maintenance, "1\r\rCall Ann\r*\r", Stage::choose_quotation},
                      FailCase{"DeleteTodaysNotes", Stage::notepad_maintenance, "2\r", Stage::choose_quotation},
                      FailCase{"DeleteNotepadFile", Stage::notepad_maintenance, "3\ry\r", Stage::main_menu},
                      FailCase{"AddEvent", Stage::add_event_mode, "07-04Independence Day\r", Stage::exit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedWrite, AddEventModeSaysSoOnOneLineAndEndsWithAnErrorStatus) {
  TestPlatform t;
  t.files.write_error = ENOSPC;
  ProgramState state;
  t.keys.type("07-04Independence Day\r");
  EXPECT_EQ(run_stage(Stage::add_event_mode, state, t.platform), Stage::exit);
  EXPECT_NE(state.exit_status, 0);
  EXPECT_EQ(t.find("has been added"), std::make_pair(0, 0));
  EXPECT_NE(t.row(15), std::string(80, ' '));
  EXPECT_EQ(t.row(16), std::string(80, ' '));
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
}
}  // namespace
