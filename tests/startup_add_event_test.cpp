/*
 * Runs the stage that adds one typed line to almanac.dat and checks the file, the message on the
 * screen and the exit status together. Each run gets its own test platform, whose keys are queued
 * before the stage starts, since the stage reads them as it runs. The later tests go in through
 * the start stage instead, to show which command tails lead here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "startup/add_event.h"
#include "support/test_platform.h"

namespace {
TEST(AddEventMode, AppendsTheLineAsTypedAndConfirmsIt) {
  struct {
    const char* before;  // nullptr: no almanac.dat
    const char* typed;
    const char* after;
    const char* confirmation;
  } cases[] = {
      {"LMy almanac\r\n12-25(Christmas)\r\n", "07-04Independence Day",
       "LMy almanac\r\n12-25(Christmas)\r\n07-04Independence Day\r\n",
       "Event, 07-04Independence Day has been added to ALMANAC.DAT."},
      {nullptr, "03-15(Birthday)", "03-15(Birthday)\r\n", "Event, 03-15(Birthday) has been added to ALMANAC.DAT."},
      {"", "12-25Christmas, family \"dinner\"", "12-25Christmas, family \"dinner\"\r\n",
       "Event, 12-25Christmas, family \"dinner\" has been added to ALMANAC.DAT."},
      {"x\r\n", "02-29Leap day", "x\r\n02-29Leap day\r\n", "Event, 02-29Leap day has been added to ALMANAC.DAT."},
      {nullptr, "12-31", "12-31\r\n", "Event, 12-31 has been added to ALMANAC.DAT."},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    // A null leaves the file out, so the stage has to create it; an empty string makes a file that
    // exists but holds nothing.
    if (c.before) t.dir.write("almanac.dat", c.before);
    ProgramState state;
    t.keys.type(std::string(c.typed) + "\r");
    EXPECT_EQ(run_stage(Stage::add_event_mode, state, t.platform), Stage::exit);
    EXPECT_EQ(t.dir.read("almanac.dat"), c.after);
    EXPECT_EQ(t.find(c.confirmation), std::make_pair(15, 10));
    EXPECT_EQ(state.exit_status, 0);
  }
}

// A line the clock could never show is not written: an empty one ends quietly, one without a day of
// the year before its text is refused with the reason and status 1.
TEST(AddEventMode, LinesThatCouldNeverShowAreNotAdded) {
  const std::string no_date = "The line does not begin with a date written MM-DD; nothing was added.";
  // The form is judged before the day: "07-0" and "7-4 Picnic" lack two digits, a hyphen and two
  // digits at the very start, while "13-45" has them and is named in the refusal.
  struct {
    const char* typed;
    std::string outcome;
    int status;
  } cases[] = {
      {"", "Nothing was typed; nothing was added to ALMANAC.DAT.", 0},
      {"Dentist on Tuesday", no_date, 1},
      {"7-4 Picnic", no_date, 1},
      {"07/04Picnic", no_date, 1},
      {"07-4Picnic", no_date, 1},
      {" 07-04Picnic", no_date, 1},
      {"07-0", no_date, 1},
      {"13-45Nonsense", "13-45 is not a day of the year (MM-DD); nothing was added.", 1},
      {"00-10Nothing", "00-10 is not a day of the year (MM-DD); nothing was added.", 1},
      {"04-31Nothing", "04-31 is not a day of the year (MM-DD); nothing was added.", 1},
      {"02-30Nothing", "02-30 is not a day of the year (MM-DD); nothing was added.", 1},
      {"01-00Nothing", "01-00 is not a day of the year (MM-DD); nothing was added.", 1},
  };
  for (const auto& c : cases) {
    // A refused line must neither create a missing almanac nor change a byte of an existing one,
    // so each is tried both ways.
    for (const bool existing : {false, true}) {
      TestPlatform t;
      if (existing) t.dir.write("almanac.dat", "12-25(Christmas)\r\n");
      ProgramState state;
      t.keys.type(std::string(c.typed) + "\r");
      EXPECT_EQ(run_stage(Stage::add_event_mode, state, t.platform), Stage::exit);
      EXPECT_EQ(t.dir.exists("almanac.dat"), existing) << c.typed;
      if (existing) {
        EXPECT_EQ(t.dir.read("almanac.dat"), "12-25(Christmas)\r\n") << c.typed;
      }
      EXPECT_EQ(t.find(c.outcome), std::make_pair(15, 10)) << c.typed;
      EXPECT_EQ(state.exit_status, c.status) << c.typed;
    }
  }
}

TEST(AddEventMode, ScreenLayout) {
  TestPlatform t;
  ProgramState state;
  t.keys.type("01-01(New Year)\r");
  run_stage(Stage::add_event_mode, state, t.platform);
  EXPECT_EQ(t.find("Add date and event in this format:"), std::make_pair(10, 10));
  EXPECT_EQ(t.find("MM-DD(Birthday or event)"), std::make_pair(12, 10));
  EXPECT_EQ(t.find("01-01(New Year)"), std::make_pair(13, 10));
  // Rows with and without text are sampled, so the colours have to cover the screen and not just
  // the printed lines.
  for (int r : {1, 10, 15, 25}) {
    EXPECT_EQ(t.cell(r, 10).fg, 14) << r;
    EXPECT_EQ(t.cell(r, 10).bg, 1) << r;
  }
}

TEST(AddEventMode, StartedByTheTailAddAlone) {
  // Leading blanks and the case of the letters make no difference to the tail.
  for (const char* tail : {"ADD", "  add", "aDd"}) {
    TestPlatform t;
    ProgramState state;
    state.command_tail = tail;
    t.keys.type("05-05(Picnic)\r");
    std::vector<Stage> trace;
    EXPECT_EQ(run_until_script_ends(Stage::start, state, t, &trace), Stage::exit);
    EXPECT_EQ(trace, (std::vector<Stage>{Stage::start, Stage::add_event_mode})) << tail;
    EXPECT_EQ(t.dir.read("almanac.dat"), "05-05(Picnic)\r\n");
    // The trace goes straight from start to this stage, so the random numbers are never seeded.
    EXPECT_TRUE(t.random.seeds.empty());
    EXPECT_EQ(t.display.extent, ScreenExtent::text) << "a window that holds the lines will do";
  }
}

TEST(AddEventMode, ALongerTailStartsNormally) {
  TestPlatform t;
  ProgramState state;
  // ADD counts only as the whole tail. With more after it the clock starts as usual, and the "nc"
  // in it still turns the chimes off.
  state.command_tail = "add nc";
  EXPECT_EQ(run_stage(Stage::start, state, t.platform), Stage::reload_all);
  EXPECT_TRUE(state.chimes_off);
  EXPECT_FALSE(t.dir.exists("almanac.dat"));
  EXPECT_EQ(t.display.extent, ScreenExtent::whole_screen);
}
}  // namespace
