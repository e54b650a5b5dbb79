/*
 * Runs the notepad stage with scripted answers and compares notepad.dat byte for byte, together
 * with the notes in the state, the pane shown and the stage handed back. Choice 1 adds a block,
 * choice 2 marks today's blocks as deleted and choice 3 removes the file; another answer goes back
 * to the menu. Choice 2 depends on what load_notepad read before, so tests of it that have notes
 * to delete write the file, load it and then run the stage. Scripts that stop in the middle of a
 * dialogue end in ScriptEnded, so that the half-finished screen can be examined.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "menu/notepad_dialog.h"
#include "state/notepad_file.h"
#include "support/test_platform.h"

namespace {
// A block is a date line, its notes and a line with a star, each ended by CR LF. This one is for
// another day than notepad_state's today, so it must survive an addition unchanged.
constexpr const char* earlier_block = "02-28-2024\r\nOld note\r\n*\r\n";

ProgramState notepad_state() {
  ProgramState state;
  state.today = "03-01-2024";
  state.scheme = ColourScheme{14, 4, 1, 10, 13};
  // The lines end with the star, which notepad_count leaves out: one note, two entries.
  state.notepad_lines = {"Today one", "*"};
  state.notepad_count = 1;
  return state;
}

// The empty answer leaves the stage at once, so the choice screen is still there to be read.
TEST(NotepadMaintenance, ChoiceScreen) {
  TestPlatform t;
  ProgramState state = notepad_state();
  t.keys.type("\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::main_menu);
  EXPECT_EQ(t.find("1  Add text to the notepad."), std::make_pair(10, 25));
  EXPECT_EQ(t.find("2  Delete today's notepad information."), std::make_pair(11, 25));
  EXPECT_EQ(t.find("3  Delete entire notepad data file."), std::make_pair(12, 25));
  EXPECT_EQ(t.find("Type number of choice: "), std::make_pair(14, 25));
  EXPECT_EQ(t.cell(10, 25).fg, 14);
  EXPECT_EQ(t.cell(10, 25).bg, 1);
  EXPECT_EQ(t.cell(1, 1).bg, 1);
}

// The answer must be exactly one of the digits: a blank before or after it or a trailing point
// already makes it another choice. Nothing is trimmed here, unlike the date of a note.
TEST(NotepadMaintenance, AnyOtherChoiceGoesBackToTheMenuTouchingNothing) {
  for (const char* answer : {"\r", " 2\r", "2 \r", "2.\r", "4\r", "12\r", "one\r"}) {
    TestPlatform t;
    t.dir.write("notepad.dat", earlier_block);
    ProgramState state = notepad_state();
    t.keys.type(answer);
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::main_menu) << answer;
    EXPECT_EQ(t.dir.read("notepad.dat"), earlier_block);
    EXPECT_EQ(state.notepad_lines, (std::vector<std::string>{"Today one", "*"}));
    EXPECT_TRUE(t.shell.commands.empty());
  }
}

// One dialogue for adding notes: the keys typed and the bytes that must follow the earlier block.
struct AddCase {
  const char* name;
  const char* typed;  // after the choice "1"
  const char* appended;
};

class AddNotes : public ::testing::TestWithParam<AddCase> {};

// New text goes after what the file holds and leaves the earlier block as it was. The empty key
// queue shows that the entry ended at the expected key, neither sooner nor later.
TEST_P(AddNotes, AppendOneBlockAndReloadAll) {
  const AddCase& c = GetParam();
  TestPlatform t;
  t.dir.write("notepad.dat", earlier_block);
  ProgramState state = notepad_state();
  t.keys.type(std::string("1\r") + c.typed);
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_all);
  EXPECT_EQ(t.dir.read("notepad.dat"), std::string(earlier_block) + c.appended);
  EXPECT_TRUE(t.keys.empty());
  EXPECT_EQ(state.notepad_shown, LeftPane::notepad);
}

// The sixth note ends the entry without a star being typed, yet the star is still written. In the
// 32-character case the refused line comes back with its text, so one backspace removes the 2 and
// leaves 31. A date loses the blanks around it but is not rewritten: 3-01-2024 gets no leading
// zero. A note keeps its blanks, which is why a star after a blank is a note and does not end the
// block.
INSTANTIATE_TEST_SUITE_P(
    Blocks, AddNotes,
    ::testing::Values(
        AddCase{"TwoNotesForToday", "\rBuy milk\rCall Ann\r*\r", "03-01-2024\r\nBuy milk\r\nCall Ann\r\n*\r\n"},
        AddCase{"StarAtOnceGivesDateAndStar", "\r*\r", "03-01-2024\r\n*\r\n"},
        AddCase{"SixNotesEndTheEntry", "\r1\r2\r3\r4\r5\r6\r", "03-01-2024\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n*\r\n"},
        AddCase{"EmptyLineAfterTheFirstIsANote", "\ra\r\rb\r*\r", "03-01-2024\r\na\r\n\r\nb\r\n*\r\n"},
        AddCase{"DateKeptAsTyped", "3-01-2024\rParty, \"at 8\"\r*\r", "3-01-2024\r\nParty, \"at 8\"\r\n*\r\n"},
        AddCase{"ThirtyOneCharactersFit", "\rabcdefghijabcdefghijabcdefghij1\r*\r",
                "03-01-2024\r\nabcdefghijabcdefghijabcdefghij1\r\n*\r\n"},
        AddCase{"ThirtyTwoCharactersAreAskedAgainToBeShortened", "\rabcdefghijabcdefghijabcdefghij12\r\b\r*\r",
                "03-01-2024\r\nabcdefghijabcdefghijabcdefghij1\r\n*\r\n"},
        AddCase{"StarAsTheDateIsAskedAgain", "*\r\rBuy milk\r*\r", "03-01-2024\r\nBuy milk\r\n*\r\n"},
        AddCase{"DatesThatCouldNeverBeTodayAreAskedAgain", " *\rfriday\r2024-03-05\r03-05-24\r03-05-2024\rx\r*\r",
                "03-05-2024\r\nx\r\n*\r\n"},
        AddCase{"BlanksAroundTheDateAreDropped", "  03-05-2024 \rx\r*\r", "03-05-2024\r\nx\r\n*\r\n"},
        AddCase{"BlanksAloneAreToday", "   \rx\r*\r", "03-01-2024\r\nx\r\n*\r\n"},
        AddCase{"StarOnlyAloneEnds", "\r**\r *\r*\r", "03-01-2024\r\n**\r\n *\r\n*\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file appears with the block as its first content, with no header before it.
TEST(NotepadMaintenance, AddCreatesAMissingFile) {
  TestPlatform t;
  ProgramState state = notepad_state();
  t.keys.type("1\r\rBuy milk\r*\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_all);
  EXPECT_EQ(t.dir.read("notepad.dat"), "03-01-2024\r\nBuy milk\r\n*\r\n");
}

// An empty line ends the entry only in first place; after a note it would be stored as an empty
// note. Nothing is written, the pane still turns to the notepad, and the stage handed back is
// reload_from_alarm instead of reload_all.
TEST(NotepadMaintenance, EmptyFirstLineAbandonsAndLeavesTodaysNotes) {
  TestPlatform t;
  t.dir.write("notepad.dat", earlier_block);
  ProgramState state = notepad_state();
  state.notepad_shown = LeftPane::calendar;
  t.keys.type("1\r\r\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
  EXPECT_EQ(t.dir.read("notepad.dat"), earlier_block);
  EXPECT_EQ(state.notepad_shown, LeftPane::notepad);
  EXPECT_EQ(state.notepad_lines, (std::vector<std::string>{"Today one", "*"}));
  EXPECT_EQ(state.notepad_count, 1);
}

// The script ends while the third line is awaited, so row 9 shows a bare prompt below two finished
// notes.
TEST(NotepadMaintenance, EntryScreenLayout) {
  TestPlatform t;
  ProgramState state = notepad_state();
  state.scheme = ColourScheme{};  // box_bg 12 stands out from the 1 on 1 screen
  t.keys.type("1\r\rfirst\rsecond\r");
  EXPECT_THROW(run_stage(Stage::notepad_maintenance, state, t.platform), ScriptEnded);
  EXPECT_EQ(t.find("Enter date note should appear, or ENTER for today."), std::make_pair(3, 17));
  EXPECT_EQ(t.find("Enter date as MM-DD-YYYY: "), std::make_pair(4, 22));
  EXPECT_EQ(t.find("Press ENTER at end of each line."), std::make_pair(18, 23));
  EXPECT_EQ(t.find("Type * on a blank line when finished."), std::make_pair(19, 21));
  EXPECT_EQ(t.cell(18, 23).fg, 15);
  EXPECT_EQ(t.cell(18, 23).bg, 1);
  EXPECT_EQ(t.find(">first"), std::make_pair(7, 24));
  EXPECT_EQ(t.find(">second"), std::make_pair(8, 24));
  EXPECT_EQ(t.row(9, 24, 24), ">");
  EXPECT_EQ(t.cell(7, 25).fg, 15);
  EXPECT_EQ(t.cell(7, 25).bg, 12);
  EXPECT_FALSE(state.note_box_mode);
  // The entry box of the left pane, on a screen cleared to 1 on 1.
  struct {
    // The frame spans rows 6 to 14 and columns 22 to 57, the inside columns 24 to 55, and the
    // shadow reaches row 15 and column 59. Rows 5 and 16 must keep the screen colour: the reasons
    // for asking again are written there.
    int row, col, bg;
  } cells[] = {{6, 22, 11}, {14, 57, 11}, {7, 24, 12}, {13, 55, 12}, {15, 24, 0}, {15, 59, 0},
               {7, 58, 0},  {5, 22, 1},   {16, 40, 1}, {10, 10, 1},  {1, 1, 1}};
  for (const auto& c : cells) EXPECT_EQ(t.cell(c.row, c.col).bg, c.bg) << c.row << "," << c.col;
}

// A line edited down on its row leaves nothing of the refused text, and the box, its frame and its
// shadow are whole again where the text ran over them.
TEST(NotepadMaintenance, ALineAskedAgainLeavesNothingOfTheRefusedOne) {
  TestPlatform t;
  ProgramState state = notepad_state();
  state.scheme = ColourScheme{};
  // Ctrl-U empties the field that the refused line came back in.
  t.keys.type("1\r*\r\rCall Anne is definitely longer than thirty-one\r\x15Short\r");
  EXPECT_THROW(run_stage(Stage::notepad_maintenance, state, t.platform), ScriptEnded);
  // The question takes 26 columns from 22 to 47, so the refused star stood in column 48 and the
  // remaining 33 columns must be blank.
  EXPECT_EQ(t.row(4, 22, 80), "Enter date as MM-DD-YYYY: " + std::string(33, ' '));
  EXPECT_EQ(t.cell(4, 48).bg, 1);
  EXPECT_EQ(t.row(7, 24, 80), ">Short" + std::string(51, ' '));
  struct {
    int col, bg;
  } cells[] = {{30, 12}, {55, 12}, {56, 11}, {57, 11}, {58, 0}, {59, 0}, {60, 1}, {72, 1}};
  for (const auto& c : cells) EXPECT_EQ(t.cell(7, c.col).bg, c.bg) << c.col;
}

// Why a date or a line is asked again stands under it, and goes once an answer is taken.
TEST(NotepadMaintenance, TheReasonForAskingAgainShowsUntilAnAnswerIsTaken) {
  // Row 5 belongs to the date and row 16 to the note lines. Long input is cut in the message: of
  // 30 characters 17 are shown, followed by three points, 20 in all.
  const struct {
    std::string typed;
    int row;
    std::string reason;  // empty: none on the screen
  } cases[] = {
      {"1\r*\r", 5, "* cannot be a date: it ends a block of notes."},
      {"1\r*\r\r", 5, ""},
      {"1\r2024-03-05\r", 5, "2024-03-05 is not a date MM-DD-YYYY."},
      {"1\r" + std::string(30, 'x') + "\r", 5, std::string(17, 'x') + "... is not a date MM-DD-YYYY."},
      {"1\r\r" + std::string(32, 'n') + "\r", 16, "The line is longer than 31 characters."},
      {"1\r\r" + std::string(32, 'n') + "\r\x15short\r", 16, ""},
      {"1\r\rfirst\r", 16, ""},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    ProgramState state = notepad_state();
    state.scheme = ColourScheme{};
    t.keys.type(c.typed);
    EXPECT_THROW(run_stage(Stage::notepad_maintenance, state, t.platform), ScriptEnded) << c.typed;
    // The whole row is compared, 21 blanks, the reason and padding up to column 80, so remains of
    // an earlier, longer reason would be found. A reason in this table may therefore have at most
    // 59 characters.
    EXPECT_EQ(t.row(c.row), std::string(21, ' ') + c.reason + std::string(59 - c.reason.size(), ' ')) << c.typed;
    EXPECT_EQ(t.cell(c.row, 22).bg, 1) << c.typed;
    if (!c.reason.empty()) {
      EXPECT_EQ(t.cell(c.row, 22).fg, 15) << c.typed;
    }
  }
}

// A line over 31 characters comes back in its field, to be shortened rather than typed again.
TEST(NotepadMaintenance, ALineTooLongComesBackInItsFieldForEditing) {
  TestPlatform t;
  ProgramState state = notepad_state();
  const std::string long_line = "Call Anne about the second draft";  // 32
  t.keys.type("1\r\r" + long_line + "\r");
  EXPECT_THROW(run_stage(Stage::notepad_maintenance, state, t.platform), ScriptEnded);
  // The refused text stands behind its prompt on the same row, ready to be edited.
  EXPECT_EQ(t.row(7, 24, 24 + static_cast<int>(long_line.size())), ">" + long_line);
  EXPECT_NE(t.find("The line is longer than 31 characters."), std::make_pair(0, 0));
  // Nothing reaches the disk while a block is unfinished; the date accepted earlier is not written
  // by itself.
  EXPECT_FALSE(t.dir.exists("notepad.dat"));

  TestPlatform again;
  ProgramState state2 = notepad_state();
  // Six backspaces take away the last word and the blank before it, leaving 26 characters; the new
  // ending brings the line to 30, within the limit.
  again.keys.type("1\r\r" + long_line + "\r\b\b\b\b\b\b doc\r*\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state2, again.platform), Stage::reload_all);
  EXPECT_EQ(again.dir.read("notepad.dat"), state2.today.text() + "\r\nCall Anne about the second doc\r\n*\r\n");
}

// A paste of several lines is that many note lines, each on its row as if typed, up to the block's end;
// what the block cannot take is said before the clock comes back.
TEST(NotepadMaintenance, APasteOfSeveralLinesIsThatManyNoteLines) {
  const std::string long_line(32, 'n');
  // The pasted text uses CR between lines and has none at its end, yet its last line counts as
  // entered: in the first case Bread is stored although the next key typed is the star. A line
  // that is too long halts the paste for editing, and the lines behind it follow once the
  // shortened one is taken.
  const struct {
    const char* what;
    std::string pasted;
    std::string typed_after;
    std::vector<std::string> stored;
    const char* said;  // "" for nothing
  } cases[] = {
      {"three lines, then *", "Tea\rMilk\rBread", "*\r", {"Tea", "Milk", "Bread"}, ""},
      {"eight lines",
       "1\r2\r3\r4\r5\r6\r7\r8",
       "",
       {"1", "2", "3", "4", "5", "6"},
       "2 pasted lines were left out: a block ends at 6 lines or *."},
      {"a * among them", "Tea\r*\rLeft", "", {"Tea"}, "1 pasted line was left out: a block ends at 6 lines or *."},
      {"a line too long, shortened",
       "Tea\r" + long_line + "\rMilk",
       "\b\r*\r",
       {"Tea", long_line.substr(0, 31), "Milk"},
       ""},
      {"an empty line between", "Tea\r\rMilk", "*\r", {"Tea", "", "Milk"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPlatform t;
    ProgramState state = notepad_state();
    t.keys.type("1\r\r");
    t.keys.press(keys::paste(c.pasted));
    t.keys.type(c.typed_after);
    // The notice is caught while it is being presented, since by the end of the stage it may no
    // longer be on the screen. Searching for the words without the plural s finds both forms of
    // it.
    std::string said_on_screen;
    t.display.on_present = [&](const ScreenGrid& grid, int, bool) {
      if (grid.row_text(16).find("pasted line") != std::string::npos) said_on_screen = grid.row_text(16, 22, 80);
    };
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_all);
    std::string file = "03-01-2024\r\n";
    for (const std::string& line : c.stored) file += line + "\r\n";
    EXPECT_EQ(t.dir.read("notepad.dat"), file + "*\r\n");
    EXPECT_EQ(said_on_screen.substr(0, std::string(c.said).size()), c.said);
    // Note i belongs on row 7 + i, so the sixth and last possible one stands on row 12, still
    // inside the box.
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
      const int row = 7 + static_cast<int>(i);
      EXPECT_EQ(t.row(row, 24, 24 + static_cast<int>(c.stored[i].size())), ">" + c.stored[i]) << "shown on its row";
    }
  }
}

// Elsewhere a paste types its first line only, and presses no ENTER.
TEST(NotepadMaintenance, APasteIntoTheDateTypesItsFirstLineOnly) {
  TestPlatform t;
  ProgramState state = notepad_state();
  t.keys.type("1\r");
  t.keys.press(keys::paste("03-02-2024\rTea"));
  t.keys.type("\rMilk\r*\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_all);
  EXPECT_EQ(t.dir.read("notepad.dat"), "03-02-2024\r\nMilk\r\n*\r\n");
}

TEST(NotepadMaintenance, DeleteTodayMarksEveryLineEqualToToday) {
  TestPlatform t;
  // today was typed in the date dialogue; the system date is 03-01-2024.
  const std::string before =
      "12-25-1995\r\nGifts\r\n*\r\n12-26-1995\r\n12-25-1995\r\n*\r\n12-25-1995\r\nTree\r\n*\r\n*\r\n12-25-19951\r\n";
  t.dir.write("notepad.dat", before);
  ProgramState state = notepad_state();
  state.today = "12-25-1995";
  // Reading comes first because the deletion is limited to blocks that were read.
  load_notepad(state, t.files);
  t.keys.type("2\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
  // The mark carries the system date, 03-01-2024, and not the date in state.today that was
  // searched for.
  EXPECT_EQ(t.dir.read("notepad.dat"),
            "Deleted 03-01-2024\r\nGifts\r\n*\r\n12-26-1995\r\nDeleted 03-01-2024\r\n*\r\n"
            "Deleted 03-01-2024\r\nTree\r\n*\r\n*\r\n12-25-19951\r\n");
  EXPECT_EQ(state.notepad_count, 0);
  // With no notes left the list still holds one empty string, so the count, not the size of the
  // list, tells whether there are any.
  EXPECT_EQ(state.notepad_lines, std::vector<std::string>{""});
  EXPECT_EQ(state.notepad_shown, LeftPane::calendar);
}

TEST(NotepadMaintenance, DeleteTodayInALongFileLosesNothing) {
  TestPlatform t;
  std::string before, after;
  // A single line, number 650 of 700 counted from 0, is today's date. Comparing the whole file
  // shows that the lines before and after it survive the rewriting in their order.
  for (int i = 0; i < 700; ++i) {
    const std::string line = i == 650 ? "03-01-2024" : "line " + std::to_string(i);
    before += line + "\r\n";
    after += (i == 650 ? "Deleted 03-01-2024" : line) + "\r\n";
  }
  t.dir.write("notepad.dat", before);
  ProgramState state = notepad_state();
  load_notepad(state, t.files);
  t.keys.type("2\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
  EXPECT_EQ(t.dir.read("notepad.dat"), after);
}

// Only the blocks this copy read (and showed) are deleted; a block of today's that another program
// added since stays in the file and becomes the notes the pane shows.
TEST(NotepadMaintenance, DeleteTodayKeepsBlocksAddedSince) {
  const std::string milk = "03-01-2024\r\nBuy milk\r\n*\r\n";
  const std::string ann = "03-01-2024\r\nCall Ann\r\n*\r\n";
  const std::string other_day = "03-02-2024\r\nTomorrow\r\n*\r\n";
  const std::string deleted_milk = "Deleted 03-01-2024\r\nBuy milk\r\n*\r\n";
  // when_read is the file at loading time, and added_since is what another program appends before
  // the deletion. Identical blocks show that text alone does not decide: of two equal ones, the
  // one read is marked and the one added stays. A last line without a line end gets its CR LF when
  // the file is rewritten.
  const struct {
    const char* name;
    std::string when_read, added_since, after;
    std::vector<std::string> notes_left;
  } cases[] = {
      {"another block", milk + other_day, ann, deleted_milk + other_day + ann, {"Call Ann"}},
      {"none read", other_day, ann, other_day + ann, {"Call Ann"}},
      {"the same block again", milk, milk, deleted_milk + milk, {"Buy milk"}},
      {"nothing added", milk + ann, "", deleted_milk + "Deleted 03-01-2024\r\nCall Ann\r\n*\r\n", {}},
      {"a block ended by the end of the file",
       milk,
       "03-01-2024\r\nNo end",
       deleted_milk + "03-01-2024\r\nNo end\r\n",
       {"No end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t;
    t.dir.write("notepad.dat", c.when_read);
    ProgramState state = notepad_state();
    load_notepad(state, t.files);
    // Written after loading, so that the state still knows only the earlier content.
    t.dir.write("notepad.dat", c.when_read + c.added_since);
    t.keys.type("2\r");
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
    EXPECT_EQ(t.dir.read("notepad.dat"), c.after);
    // Taking the first notepad_count entries leaves out whatever ends the list, be it the star or
    // the empty string.
    EXPECT_EQ(std::vector<std::string>(state.notepad_lines.begin(), state.notepad_lines.begin() + state.notepad_count),
              c.notes_left);
    EXPECT_EQ(state.notepad_shown, c.notes_left.empty() ? LeftPane::calendar : LeftPane::notepad);
    // A second deletion takes what the first one left, since it is now shown.
    t.keys.type("2\r");
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
    ProgramState reloaded = notepad_state();
    // Loading into a separate state checks the file itself, independent of what the stage kept in
    // memory.
    load_notepad(reloaded, t.files);
    EXPECT_EQ(reloaded.notepad_count, 0);
    EXPECT_EQ(state.notepad_shown, LeftPane::calendar);
  }
}

// An empty file is a success with nothing to mark and takes the normal way back,
// reload_from_alarm; a missing file does not.
TEST(NotepadMaintenance, DeleteTodayWithAnEmptyFileKeepsItEmpty) {
  TestPlatform t;
  t.dir.write("notepad.dat", "");
  ProgramState state = notepad_state();
  t.keys.type("2\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::reload_from_alarm);
  EXPECT_TRUE(t.dir.exists("notepad.dat"));
  EXPECT_EQ(t.dir.read("notepad.dat"), "");
}

// With no file to rewrite, the stage hands back choose_quotation, creates no file and leaves the
// notes and the pane in memory untouched.
TEST(NotepadMaintenance, DeleteTodayWithoutAFileIsTheFailureFallback) {
  TestPlatform t;
  ProgramState state = notepad_state();
  state.notepad_shown = LeftPane::notepad;
  t.keys.type("2\r");
  EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::choose_quotation);
  EXPECT_FALSE(t.dir.exists("notepad.dat"));
  EXPECT_EQ(state.notepad_lines, (std::vector<std::string>{"Today one", "*"}));
  EXPECT_EQ(state.notepad_shown, LeftPane::notepad);
}

// One letter, y or Y, confirms; a longer word or a leading blank counts as no. The notes in memory
// stay even after the file is gone, since this way leads to the menu without reloading them.
TEST(NotepadMaintenance, DeleteWholeFileOnlyOnYAlone) {
  struct {
    const char* answer;
    bool deleted;
  } cases[] = {{"y\r", true}, {"Y\r", true}, {"yes\r", false}, {"n\r", false}, {"\r", false}, {" y\r", false}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.dir.write("notepad.dat", earlier_block);
    ProgramState state = notepad_state();
    t.keys.type(std::string("3\r") + c.answer);
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::main_menu) << c.answer;
    EXPECT_EQ(t.find("ARE YOU SURE? (Y/N)"), std::make_pair(11, 26));
    EXPECT_EQ(t.dir.exists("notepad.dat"), !c.deleted) << c.answer;
    EXPECT_TRUE(t.shell.commands.empty()) << "the file is removed directly, through no shell";
    EXPECT_EQ(state.notepad_lines, (std::vector<std::string>{"Today one", "*"}));
  }
}

// A file that cannot be removed stays, and one line says why before the menu comes back; a missing
// file is deleted already.
TEST(NotepadMaintenance, DeletingEndsInTheMenuSayingWhyAFileStays) {
  // Each put function prepares the path in its own way before the stage runs, and reason is the
  // system's text expected in brackets.
  const struct {
    const char* name;
    std::function<void(const std::string& path)> put;
    const char* reason;  // "" when the file is gone
  } cases[] = {
      {"missing", [](const std::string&) {}, ""},
      {"read-only",
       [](const std::string& path) {
         // The temporary stream closes at the end of the statement, so the content is written
         // before the write permission is taken away. On POSIX systems removing a file depends on
         // the permissions of its directory, so the refusal has to come from looking at the file
         // itself.
         std::ofstream(path) << earlier_block;
         std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
       },
       "Permission denied"},
      {"FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }, "Not a regular file"},
      {"directory", [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestPlatform t;
    const std::string path = t.dir.path() + "/notepad.dat";
    c.put(path);
    ProgramState state = notepad_state();
    t.keys.type("3\ry\r");
    EXPECT_EQ(run_stage(Stage::notepad_maintenance, state, t.platform), Stage::main_menu);
    EXPECT_TRUE(t.shell.commands.empty());
    const bool kept = *c.reason != 0;
    // symlink_status looks at the directory entry without opening it, which works for the FIFO and
    // the read-only file alike.
    EXPECT_EQ(std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found, kept);
    const std::string message =
        kept ? "NOTEPAD.DAT could not be deleted (" + std::string(c.reason) + "); nothing was deleted." : "";
    EXPECT_EQ(t.find("could not be deleted").first, kept ? 10 : 0) << t.row(10);
    if (kept) {
      // The line is centred on 80 columns: with the directory's reason it has 71 characters, and 1
      // + 9 / 2 puts it in column 5.
      EXPECT_EQ(t.find(message), std::make_pair(10, 1 + (80 - static_cast<int>(message.size())) / 2));
      // Stops the test here if no timed wait was made, because back() on an empty vector is
      // undefined.
      ASSERT_FALSE(t.keys.wait_lengths.empty());
      EXPECT_EQ(t.keys.wait_lengths.back(), 5) << "shown until a key or 5 seconds pass";
    }
  }
}

TEST(NotepadMaintenance, TheAnswerIsTypedAfterTheQuestion) {
  TestPlatform t;
  t.dir.write("notepad.dat", earlier_block);
  ProgramState state = notepad_state();
  t.keys.type("3\rn\r");
  run_stage(Stage::notepad_maintenance, state, t.platform);
  // The question fills columns 26 to 44, a blank follows, and the answer is echoed in column 46.
  EXPECT_EQ(t.row(11, 26, 46), "ARE YOU SURE? (Y/N) n");
}
}  // namespace
