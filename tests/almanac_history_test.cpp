/*
 * Follows a month file from its bytes to the screen. A line holds E or B in column 1, month and
 * day in 2 to 5, the year in 6 to 9, a condition in 10 and the text from 11 on. Loading a day
 * leaves the matching entries in state.facts.history, and show_history lists them from there, so
 * one screen test can put its entries into the state by hand. The closing test takes a line
 * through formatting and parsing without any file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "almanac/history.h"
#include "menu/history_screen.h"
#include "startup/load_day.h"
#include "state/month_file.h"
#include "state/program_state.h"
#include "support/test_platform.h"

namespace {

// A month file and a date, read the way every load of the day reads them.
struct HistoryFixture : ::testing::Test {
  TestPlatform t;
  ProgramState state;

  void write(const char* name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    t.dir.write(name, bytes);
  }
  // The date is set first because load_day works from state.today. The result refers to the
  // state's own list, so a later call changes what an earlier reference shows.
  const std::vector<HistoryEntry>& read_for(const std::string& today) {
    state.today = today;
    load_day(state, t.files, 0, t.clock.zone());
    return state.facts.history;
  }
};

struct Expected {
  const char* year;
  const char* text;
  bool born;
};

void expect_entries(const std::vector<HistoryEntry>& got, const std::vector<Expected>& want) {
  // ASSERT leaves this function on a size mismatch, so the loop cannot index past the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].year, want[i].year);
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].born, want[i].born);
  }
}

TEST_F(HistoryFixture, TakesMatchingLinesByTheirColumns) {
  // Six of the fourteen lines survive. A blank condition keeps the year and C blanks it; X, 0 and
  // 8 match nothing. The line that ends right after its year has no condition column and is
  // dropped, while one more blank makes it an entry with an empty text.
  write("Nov.dat", {
                       "E11281520 Strait passed",
                       "B11281757 A poet born",
                       "E11271963 Day before",
                       "E12281963 Month after",
                       "E11281999CYearly observance",
                       "B11281950CBirth without year",
                       "E1128     Blank year",
                       "E11282001X Unknown condition",
                       "E112820010 Digit zero never matches",
                       "E112820018 Digit eight never matches",
                       "E11282001",
                       "E11282001 ",
                       "E1128",
                       "",
                   });
  expect_entries(read_for("11-28-2024"), {
                                             {"1520", "Strait passed", false},
                                             {"1757", "A poet born", true},
                                             {"    ", "Yearly observance", false},
                                             {"    ", "Birth without year", true},
                                             {"    ", "Blank year", false},
                                             {"2001", "", false},
                                         });
}

TEST_F(HistoryFixture, WeekdayConditionAgainstTodaysWeekday) {
  // The digit in column 10 is a weekday number, 1 for Sunday to 7 for Saturday, so 5 lets the line
  // through on a Thursday only. The year 0000 is kept as written.
  write("Nov.dat", {"E112800005Thursday only", "E112800007Saturday only", "E112800001Sunday only"});
  // 11-28-2024 is a Thursday, 11-28-2023 a Tuesday, 11-28-2020 a Saturday, 11-28-2021 a Sunday.
  const struct {
    const char* today;
    std::vector<Expected> entries;
  } cases[] = {
      {"11-28-2024", {{"0000", "Thursday only", false}}},
      {"11-28-2023", {}},
      {"11-28-2020", {{"0000", "Saturday only", false}}},
      {"11-28-2021", {{"0000", "Sunday only", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today);
    expect_entries(read_for(c.today), c.entries);
  }
}

TEST_F(HistoryFixture, StopsAtFifteenInFileOrder) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("E0704" + std::to_string(1900 + i) + " entry " + std::to_string(i));
  // Written in lower case where another test writes Jul.dat: the file is found either way.
  write("jul.dat", lines);
  const auto& history = read_for("07-04-2024");
  ASSERT_EQ(history.size(), static_cast<std::size_t>(history_limit));
  EXPECT_EQ(history.front().text, "entry 0");
  // The twenty lines run from 1900 to 1919; the first fifteen stay, so the last kept is 1900 + 14.
  EXPECT_EQ(history.back().text, "entry 14");
  EXPECT_EQ(history.back().year, "1914");
}

TEST_F(HistoryFixture, MissingFileLeavesTheListEmpty) {
  write("Jul.dat", {"E07041776 Declaration"});
  EXPECT_EQ(read_for("07-04-2024").size(), 1u);
  // The next reading starts afresh; August has no file.
  EXPECT_TRUE(read_for("08-04-2024").empty());
}

// The date entry can leave a one-digit month: its first two characters are still what lines match.
TEST_F(HistoryFixture, OneDigitMonthMatchesItsCharactersAsTyped) {
  // In "1-15-1995" characters 1 and 2 are "1-" and characters 4 and 5 are "5-", just as in the
  // first line. The second has "01" and "05", which differ as text though the numbers are equal.
  write("Jan.dat", {"E1-5-1995 Odd but matching", "E01051995 Not matching"});
  expect_entries(read_for("1-15-1995"), {{"1995", "Odd but matching", false}});
}

struct ScreenLine {
  int row;
  int col;
  std::string text;
};

TEST_F(HistoryFixture, ScreenListsEntriesWithTheirPrefixes) {
  state.today = "11-28-2024";
  state.scheme.scheme_fg = 14;
  state.scheme.screen_bg = 4;
  // The prefix takes ten columns from column 2, so the text starts at column 12 and 69 of its 75
  // characters fit before the edge at 80.
  const std::string long_text(75, 'x');
  state.facts.history = {
      {"Strait passed", "1520", false},     {"A poet born", "1757", true}, {"Yearly observance", "    ", false},
      {"Birth without year", "    ", true}, {long_text, "1800", false},    {"After the long one", "1801", false},
  };
  write("Nov.dat", {});
  // Seven keys come before ENTER, and the expected prompt ends in seven blanks, where an echo of
  // them would show.
  t.keys.type("ignored\r");
  EXPECT_EQ(show_history(state, t.platform), Stage::redraw_clock_screen);

  const ScreenLine lines[] = {
      {2, 2, "Events occuring on 11-28 in history..."},
      {5, 2, "  In 1520 Strait passed"},
      {6, 2, "Born 1757 A poet born"},
      {7, 2, "          Yearly observance"},
      {8, 2, "Born      Birth without year"},
      // The long text is cut at the screen's edge instead of running on under the next entry.
      {9, 2, "  In 1800 " + long_text.substr(0, 69)},
      {10, 1, "   In 1801 After the long one"},
      {21, 30, "Press ENTER to continue.       "},
  };
  for (const ScreenLine& line : lines) {
    EXPECT_EQ(t.row(line.row, line.col, line.col + static_cast<int>(line.text.size()) - 1), line.text)
        << "row " << line.row;
  }
  EXPECT_EQ(t.row(1), std::string(80, ' '));
  EXPECT_EQ(t.row(11), std::string(80, ' '));
  EXPECT_EQ(t.cell(5, 12).fg, 14);
  EXPECT_EQ(t.cell(5, 12).bg, 4);
  // A cell far from any text, to show that the background reaches beyond the printed lines.
  EXPECT_EQ(t.cell(24, 80).bg, 4);
}

// Keys but ENTER are not taken; a directory without any month file says what makes them.
TEST(HistoryScreen, WithoutEntriesShowsHeadingPromptAndWhereMonthFilesComeFrom) {
  const std::string hint = "There are no month files (Jan.dat to Dec.dat): almanac-history makes them.";
  const struct {
    const char* file;  // a month file written first; "" for none
    std::string row3;
  } cases[] = {{"", " " + hint}, {"Aug.dat", ""}, {"dec.dat", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case gets its own directory, so that none sees a month file written by another.
    TestPlatform t;
    ProgramState state;
    // The line is for December 25, so August 4 has no entry even where Aug.dat exists. The cases
    // differ only in whether some month file is there, which decides about the hint.
    if (*c.file) t.dir.write(c.file, "E12251999 Another day\r\n");
    state.today = "08-04-2024";
    load_day(state, t.files, 0, t.clock.zone());
    t.keys.type("xy\r");
    EXPECT_EQ(show_history(state, t.platform), Stage::redraw_clock_screen);
    EXPECT_EQ(t.row(2, 1, 40), " Events occuring on 08-04 in history... ");
    EXPECT_EQ(t.row(3), c.row3 + std::string(80 - c.row3.size(), ' '));
    for (int row = 4; row <= 20; ++row) EXPECT_EQ(t.row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(t.row(21, 30, 56), "Press ENTER to continue.   ") << "typed keys are not shown";
    EXPECT_TRUE(t.keys.empty());
  }
}

}  // namespace

// The importer writes through format_history_line what the clock reads through parse_history_line.
TEST(HistoryLine, FormatAndParseAgreeOnEveryColumn) {
  const HistoryRecord born{true, "07", "04", "1826", '5', "A poet born"};
  const std::string line = format_history_line(born);
  EXPECT_EQ(line,
            "B07041826"
            "5"
            "A poet born");
  const auto back = parse_history_line(line);
  ASSERT_TRUE(back.has_value());
  // The condition comes back as the bare character: parsing does not weigh it against a date.
  EXPECT_EQ(back->born, true);
  EXPECT_EQ(back->month, "07");
  EXPECT_EQ(back->day, "04");
  EXPECT_EQ(back->year, "1826");
  EXPECT_EQ(back->condition, '5');
  EXPECT_EQ(back->text, "A poet born");
  // Seven characters end inside the year, so there is no record; the ten characters of the next
  // line reach the condition and give an empty text.
  EXPECT_FALSE(parse_history_line("E070419").has_value());
  EXPECT_EQ(parse_history_line("E07041999 ")->text, "");
}
