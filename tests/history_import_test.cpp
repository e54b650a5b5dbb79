/*
 * Runs a fixture calendar through the whole conversion and compares what comes out at each end.
 * Calendar entries are read, built into month files and written into a temporary directory, where
 * either their raw bytes are checked or the clock's own reader is asked for a date. Smaller tables
 * test the steps by themselves: placing a date field, splitting off a year, recognising a birth
 * and counting crowded days. The last test repeats the path with the calendars installed on the
 * machine. Writing has to come before reading back, so a failed write ends the test there.
 */
#include "history_import/history_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "almanac/almanac.h"
#include "host/directory_files.h"
#include "startup/load_day.h"
#include "state/month_file.h"
#include "state/program_state.h"
#include "support/test_platform.h"

namespace {

const std::string fixture_directory = std::string(ALMANAC_SOURCE_DIR) + "/tests/fixtures/calendar";

// Hands back the built months and, if the caller passes a pointer, also a copy of the parsed
// input, whose lists of missing includes and unreadable files are not part of the months. With
// null only the months are returned.
MonthFiles import_fixture(CalendarInput* input_out = nullptr) {
  const CalendarInput input = read_calendar_files({fixture_directory + "/calendar.fixture"}, {});
  if (input_out) *input_out = input;
  return build_month_files(input.entries);
}

// What the clock's own reader stores for a date, from the month files in the platform's directory.
std::vector<HistoryEntry> history_on(TestPlatform& t, const std::string& today) {
  // A new state for each call keeps entries of an earlier date out of the result.
  ProgramState state;
  state.today = today;
  load_day(state, t.files, 0, t.clock.zone());
  return state.facts.history;
}

// Drops year and birth flag, so the tables of expected results can list bare texts; the order of
// the entries is kept and compared.
std::vector<std::string> texts(const std::vector<HistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const HistoryEntry& e : entries) out.push_back(e.text);
  return out;
}

TEST(HistoryImportTest, FixtureGivesExactMonthFiles) {
  CalendarInput input;
  const MonthFiles months = import_fixture(&input);
  TempDirectory dir;
  DirectoryFiles files(dir.path());
  ASSERT_EQ(write_month_files(files, months, false).outcome, WriteOutcome::written);

  // Each line has a ten-character prefix: B or E, month and day, four columns of year or blanks,
  // and one condition column. "E0525    2Memorial Day" is May 25 with no year and condition 2,
  // Monday; a blank condition, as after 1901 in "B01151901 ", ties the line to no weekday. A month
  // without entries is still expected as an empty file.
  const std::vector<std::pair<std::string, std::string>> expected{
      // A birth with its year taken out of the text; a continuation joined and the text cut at a word.
      {"Jan.dat",
       "B01151901 John Doe born in Boston\r\n"
       "E01161950 The quick brown fox jumps over the lazy dog while the band plays on\r\n"},
      {"Feb.dat", ""},  // last Monday of February and February 30 have no place
      {"Mar.dat", "E0320     Vernal Equinox\r\n"},
      {"Apr.dat", "E04261564 William Shakespeare baptized, in Stratford\r\n"},
      // Last Monday: the last seven days, with the parenthesis the cut would break dropped whole.
      {"May.dat",
       "E0525    2Memorial Day\r\nE0526    2Memorial Day\r\nE0527    2Memorial Day\r\n"
       "E0528    2Memorial Day\r\nE0529    2Memorial Day\r\nE0530    2Memorial Day\r\n"
       "E0531    2Memorial Day\r\n"},
      {"Jun.dat", "E0614     Flag Day\r\n"},
      {"Jul.dat", "E0704     Independence Day\r\n"},
      {"Aug.dat", ""},
      {"Sep.dat",
       "E0901    2Labor Day\r\nE0902    2Labor Day\r\nE0903    2Labor Day\r\nE0904    2Labor Day\r\n"
       "E0905    2Labor Day\r\nE0906    2Labor Day\r\nE0907    2Labor Day\r\n"
       "E09081966 \"Star Trek\" debuts on NBC\r\n"},
      {"Nov.dat",
       "E1122    5Thanksgiving Day\r\nE1123    5Thanksgiving Day\r\nE1124    5Thanksgiving Day\r\n"
       "E1125    5Thanksgiving Day\r\nE1126    5Thanksgiving Day\r\nE1127    5Thanksgiving Day\r\n"
       "E1128    5Thanksgiving Day\r\nE1128     Fixed event on the 28th\r\n"},
      // UTF-8 turned into code page 437; the included file's entry in day order.
      {"Dec.dat", "E12181995 Konrad Zuse died in H\x81nfeld\r\nE1225     Christmas\r\n"},
  };
  for (const auto& [name, bytes] : expected) EXPECT_EQ(dir.read(name), bytes) << name;
  std::string october;
  // October has 31 days, so its last Monday can fall on any of the 25th to the 31st, and each of
  // them gets a line with condition 2.
  for (const char* day : {"25", "26", "27", "28", "29", "30", "31"})
    october += std::string("E10") + day + "    2Last Monday of October, see http://example.org/\r\n";
  EXPECT_EQ(dir.read("Oct.dat"), october);

  // Easter-relative, every month, an offset from a floating date, February's last week, Feb 30.
  EXPECT_EQ(months.skipped, 5);
  // An include that cannot be found is reported by name and does not stop the rest of the import,
  // nor does it count as unreadable.
  EXPECT_EQ(input.missing_includes, std::vector<std::string>{"calendar.nowhere"});
  EXPECT_TRUE(input.unreadable.empty());
}

TEST(HistoryImportTest, ClockReaderShowsFloatingDatesOnlyOnTheirWeekday) {
  TestPlatform t;
  DirectoryFiles files(t.dir.path());
  ASSERT_EQ(write_month_files(files, import_fixture(), false).outcome, WriteOutcome::written);

  struct Case {
    const char* today;
    std::vector<std::string> texts;
  };
  // The seven candidate lines of a floating date must come down to one day a year. November 28
  // holds a line with condition 5 and a fixed one: in 2024 it is a Thursday and both show, in 2023
  // a Tuesday and only the fixed one does.
  const std::vector<Case> cases{
      {"11-28-2024", {"Thanksgiving Day", "Fixed event on the 28th"}},  // fourth Thursday
      {"11-27-2024", {}},
      {"11-29-2024", {}},
      {"11-21-2024", {}},  // third Thursday
      {"11-23-2023", {"Thanksgiving Day"}},
      {"11-28-2023", {"Fixed event on the 28th"}},  // a Tuesday
      {"11-22-2018", {"Thanksgiving Day"}},         // the earliest it can fall
      {"05-27-2024", {"Memorial Day"}},
      {"05-20-2024", {}},  // a Monday, not the last
      {"05-31-2021", {"Memorial Day"}},
      {"09-02-2024", {"Labor Day"}},
      {"09-09-2024", {}},
      {"10-28-2024", {"Last Monday of October, see http://example.org/"}},
      {"10-21-2024", {}},
      {"01-14-2024", {}},
      {"01-16-2024", {"The quick brown fox jumps over the lazy dog while the band plays on"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(history_on(t, c.today)), c.texts) << c.today;

  const auto birth = history_on(t, "01-15-2024");
  ASSERT_EQ(birth.size(), 1u);
  EXPECT_EQ(birth[0].text, "John Doe born in Boston");
  EXPECT_EQ(birth[0].year, "1901");
  EXPECT_TRUE(birth[0].born);
  const auto holiday = history_on(t, "07-04-2024");
  ASSERT_EQ(holiday.size(), 1u);
  // An entry without a year keeps its four blank columns; the year does not become an empty
  // string.
  EXPECT_EQ(holiday[0].year, "    ");
  EXPECT_FALSE(holiday[0].born);
}

TEST(HistoryImportTest, ExistingMonthFileIsKeptWithoutForce) {
  TempDirectory dir;
  // The name is in lower case on purpose: the existing file must be found although the import
  // calls it Nov.dat.
  dir.write("nov.dat", "E1101     mine\r\n");
  DirectoryFiles files(dir.path());
  const MonthFiles months = import_fixture();

  const WriteResult refused = write_month_files(files, months, false);
  EXPECT_EQ(refused.outcome, WriteOutcome::refused);
  // The refusal names the file as the import spells it, not as the directory does.
  EXPECT_EQ(refused.names, std::vector<std::string>{"Nov.dat"});
  EXPECT_EQ(dir.read("nov.dat"), "E1101     mine\r\n");
  EXPECT_FALSE(dir.exists("Jan.dat"));  // nothing written at all

  EXPECT_EQ(write_month_files(files, months, true).outcome, WriteOutcome::written);
  EXPECT_EQ(dir.read("nov.dat").substr(0, 10), "E1122    5");  // the file the clock finds, replaced
  const auto listing = std::filesystem::directory_iterator(dir.path());
  // Twelve entries mean the old nov.dat was reused: a second file called Nov.dat beside it would
  // make thirteen. The empty months count too.
  EXPECT_EQ(std::distance(std::filesystem::begin(listing), std::filesystem::end(listing)), 12);
  EXPECT_EQ(dir.read("Jan.dat").substr(0, 10), "B01151901 ");
}

TEST(HistoryImportTest, DateForms) {
  struct Case {
    const char* field;
    int month;  // 0: no place
    int first_day;
    int last_day;
    char condition;
  };
  // Conditions run from 1 for Sunday to 7 for Saturday. The nth weekday covers days 7n-6 to 7n, so
  // the fourth gives 22 to 28, and a fifth runs from 29 to the month's end. Counting from the end,
  // Sun-2 in June's 30 days gives 17 to 23. February's last Monday has no place because the
  // month's length varies, while its fifth can only be the 29th.
  const Case cases[] = {
      {"01/01", 1, 1, 1, ' '},
      {"02/29", 2, 29, 29, ' '},
      {"03/20*", 3, 20, 20, ' '},
      {"Jan 05", 1, 5, 5, ' '},
      {"5 May", 5, 5, 5, ' '},
      {"dec/24", 12, 24, 24, ' '},
      {"June 1", 6, 1, 1, ' '},
      {"11/ThuFourth", 11, 22, 28, '5'},
      {"01/SunFirst", 1, 1, 7, '1'},
      {"10/SatFifth", 10, 29, 31, '7'},
      {"Nov Thu+4", 11, 22, 28, '5'},
      {"May Mon-1", 5, 25, 31, '2'},
      {"06/Sun-2", 6, 17, 23, '1'},
      {"09/SundayLast", 9, 24, 30, '1'},
      {"SunThird Sep", 9, 15, 21, '1'},
      {"Easter-2", 0, 0, 0, 0},
      {"*/Fri13", 0, 0, 0, 0},
      {"* 15", 0, 0, 0, 0},
      {"04/31", 0, 0, 0, 0},
      {"13/01", 0, 0, 0, 0},
      {"Oct/SatFourth-2", 0, 0, 0, 0},
      {"02/MonLast", 0, 0, 0, 0},
      {"06/Fri", 0, 0, 0, 0},
      {"mei/05", 0, 0, 0, 0},
      {"02/MonFifth", 2, 29, 29, '2'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const auto placed = place_date(c.field);
    if (c.month == 0) {
      EXPECT_FALSE(placed.has_value());
      // A refused field has no value, so the checks below must not reach into it.
      continue;
    }
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(placed->month, c.month);
    // Stops here on a wrong count, since front and back need at least one day. 22 to 28 must give
    // 28 - 22 + 1 = 7 days.
    ASSERT_EQ(placed->days.size(), static_cast<std::size_t>(c.last_day - c.first_day + 1));
    EXPECT_EQ(placed->days.front().day, c.first_day);
    EXPECT_EQ(placed->days.back().day, c.last_day);
    for (const PlacedDay& d : placed->days) EXPECT_EQ(d.condition, c.condition);
  }
}

TEST(HistoryImportTest, YearsAndBirths) {
  struct Case {
    const char* text;
    const char* year;
    const char* rest;
  };
  // A year comes back four columns wide, so 122 becomes " 122". Taking it out also removes the
  // comma or parentheses around it but leaves the punctuation that follows. Where the number is
  // doubtful, BC or not a year at all, the year is four blanks and the text stays unchanged.
  const Case cases[] = {
      {"Castro expels Cuban President Batista, 1959", "1959", "Castro expels Cuban President Batista"},
      {"Wilhelm Beer born, 1797, first astronomer to map Mars", "1797",
       "Wilhelm Beer born, first astronomer to map Mars"},
      {"David Packard died, 1996; age of 83", "1996", "David Packard died; age of 83"},
      {"End of Prohibition, 1933 (at least the alcohol part)", "1933",
       "End of Prohibition (at least the alcohol part)"},
      {"Explorer I launched, 1958. Van Allen Belt discovered", "1958",
       "Explorer I launched. Van Allen Belt discovered"},
      {"Building of Hadrian's Wall begun, 122", " 122", "Building of Hadrian's Wall begun"},
      {"Mercury at Superior Conjunction with Sun. (1984)", "1984", "Mercury at Superior Conjunction with Sun."},
      {"Alexander Hamilton born in Nevis, 1757?", "    ", "Alexander Hamilton born in Nevis, 1757?"},
      {"Rome is founded by Romulus and Remus, 753 BC", "    ", "Rome is founded by Romulus and Remus, 753 BC"},
      {"Aristotle died, 322BC", "    ", "Aristotle died, 322BC"},
      {"Battle of Verdun begins, 1916 1M casualties", "    ", "Battle of Verdun begins, 1916 1M casualties"},
      {"Apollo 11 lands, 12 men walk", "    ", "Apollo 11 lands, 12 men walk"},
  };
  for (const Case& c : cases) {
    const YearAndText split = split_year(c.text);
    EXPECT_EQ(split.year, c.year) << c.text;
    EXPECT_EQ(split.text, c.rest) << c.text;
  }
  EXPECT_TRUE(is_birth("J.D. Salinger born, 1919"));
  EXPECT_TRUE(is_birth("Millard Fillmore's birthday (let's party!)"));
  EXPECT_FALSE(is_birth("Lenin died, 1924"));
  EXPECT_FALSE(is_birth("Susan B. Anthony Day in Massachusetts"));
  // "Stubborn" contains "born", so a plain substring search would wrongly pass it as a birth.
  EXPECT_FALSE(is_birth("Stubborn mule day"));
}

TEST(HistoryImportTest, CrowdedDaysCountTheBusiestWeekday) {
  // Fourteen unconditional lines count on every weekday; the lines added below carry a condition
  // in the tenth column and count on that weekday only.
  std::vector<std::string> lines(14, "E0101     fixed");
  lines.push_back("E0101    2floating Monday");
  EXPECT_TRUE(crowded_days(lines).empty());  // 15 at most on any weekday
  lines.push_back("E0101    2another Monday");
  lines.push_back("E0101    3a Tuesday");
  const auto crowded = crowded_days(lines);
  ASSERT_EQ(crowded.size(), 1u);
  EXPECT_EQ(crowded[0].day, 1);
  // Monday has 14 + 2 = 16 entries and Tuesday 14 + 1 = 15. The result is the busiest weekday's
  // count, not the 17 lines of the date.
  EXPECT_EQ(crowded[0].entries, 16);
}

TEST(HistoryImportTest, SystemCalendarFilesCoverEveryDay) {
  const std::vector<std::string> defaults = default_calendar_files(system_calendar_directory);
  // The result depends on what the machine has installed, so without calendar files the test is
  // skipped, not failed.
  if (defaults.empty()) GTEST_SKIP() << "no calendar files in " << system_calendar_directory;
  const CalendarInput input = read_calendar_files(defaults, {std::string(system_calendar_directory)});
  EXPECT_TRUE(input.unreadable.empty());
  EXPECT_TRUE(input.missing_includes.empty());
  const MonthFiles months = build_month_files(input.entries);

  TestPlatform t;
  DirectoryFiles files(t.dir.path());
  ASSERT_EQ(write_month_files(files, months, false).outcome, WriteOutcome::written);
  for (const auto& month : months.lines) {
    for (const std::string& line : month) {
      // Ten columns of prefix plus the widest text allowed; a longer line means the text was not
      // cut.
      EXPECT_LE(line.size(), 10 + history_text_width) << line;
      EXPECT_TRUE(line[0] == 'B' || line[0] == 'E') << line;
    }
  }
  // 2024 has a February 29th; every date of it shows at least one entry through the clock's reader.
  static constexpr int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= lengths[month - 1]; ++day) {
      // Pads to the two digits the date text needs, 7 giving "07"; it holds for 0 to 99.
      const auto two = [](int n) {
        return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
      };
      const std::string today = two(month) + "-" + two(day) + "-2024";
      EXPECT_FALSE(history_on(t, today).empty()) << today;
    }
  }
}

}  // namespace
