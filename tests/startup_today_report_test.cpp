/*
 * Composes the day's report from a program state and compares it with fixed texts, and with what
 * the clock screen shows for the same moment. The path is the same throughout: data files are
 * written to a test directory, load_report_day fills a state whose date is already set, and
 * compose_today_report or compose_today_line turns that state into text. Loading also returns the
 * faults met and the number of notes left out. The helpers for breaking lines, checking dates and
 * finding data files are tested by themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "startup/load_day.h"
#include "startup/today_report.h"
#include "support/test_platform.h"

namespace {

using Lines = std::vector<std::string>;

// Holds pointers only, so the bytes must live until report_state has written them. Temporaries
// built in that call's own argument list do.
struct DataFile {
  const char* name;
  const char* bytes;
};

// Writes the files, then loads them for the given date and hour. The date has to be set before the
// load, which uses it to pick the day's entries; the test clock gives only its zone. Faults are
// handed over only when the caller asks for them.
ProgramState report_state(TestPlatform& t, const std::string& date, int hour, const std::vector<DataFile>& files,
                          std::vector<std::string>* faults = nullptr) {
  for (const DataFile& file : files) t.dir.write(file.name, file.bytes);
  ProgramState state;
  state.today = date;
  const std::vector<std::string> found = load_report_day(state, t.files, hour, t.clock.zone()).faults;
  if (faults) *faults = found;
  return state;
}

TEST(TodayReport, FixedDatesComparedWhole) {
  // In the month file a digit after the year limits an entry to a weekday, counted from Sunday as
  // 1. 1 January 2000 was a Saturday, so the entry with 7 shows and the one with 2 does not. An
  // entry with blanks for its year is printed without one.
  const std::vector<DataFile> new_year_files = {
      {"almanac.dat", "LMy almanac\r\n12-25(Christmas)\r\n01-01(New Year's Day)\r\n01-01(Second, never read)\r\n"},
      {"notepad.dat",
       "01-01-2000\r\nBuy milk\r\nCall Ann\r\n*\r\n12-31-1999\r\nNot today\r\n*\r\n01-01-2000\r\n\r\n"
       "Third note, after an empty one\r\n*\r\n"},
      {"alrm.dat", "01-01-2000\r\nE07:30:35Dentist\r\n"},
      {"Jan.dat",
       "B01011735 Paul Revere\r\nE01011863 Emancipation Proclamation\r\nE0101    CNew Year's observance\r\n"
       "E010120007Only when a Saturday\r\nE010120002Only when a Monday\r\nE01021900 Another day\r\n"},
  };
  // 29 February 2024 was a Thursday, day 5, so the rule for day 6 stays out. The alarm is dated
  // the day before and must not show.
  const std::vector<DataFile> leap_day_files = {
      {"almanac.dat", "02-28(Not today)\r\n02-29(Leap day)\r\n"},
      {"notepad.dat", "02-29-2024\r\nFour years to wait again\r\n*\r\n"},
      {"alrm.dat", "02-28-2024\r\nE06:00:35Yesterday's alarm\r\n"},
      {"Feb.dat", "E022920245Thursday rule\r\nE022920246Friday rule\r\nB02291792 A birth\r\n"},
  };
  // Day of year and days to go add up to the length of the year: 39 + 327 = 366 in 2024, 258 + 107
  // = 365 in 1997. A part with nothing to say has no line at all, so a day without a moon remark,
  // event, notes, alarm or history has six lines.
  struct {
    const char* date;
    int hour;
    std::vector<DataFile> files;
    Lines expected;
  } cases[] = {
      {"02-08-2024",
       12,
       {},
       {"Date:          Thursday Feb 8 2024", "Day of year:   39", "Days to go:    327", "Moon's Age:    0 days",
        "Moon's Place:  TAURUS", "Phase:         New 0%", "               Moon Rides High"}},
      {"02-15-2024",
       0,
       {},
       {"Date:          Thursday Feb 15 2024", "Day of year:   46", "Days to go:    320", "Moon's Age:    6.7 days",
        "Moon's Place:  VIRGO", "Phase:         First Quarter 47%", "               Moon on Equator"}},
      {"02-24-2024",
       0,
       {},
       {"Date:          Saturday Feb 24 2024", "Day of year:   55", "Days to go:    311", "Moon's Age:    15.7 days",
        "Moon's Place:  SAGITTARIUS", "Phase:         Full 92%"}},
      {"09-15-1997",
       20,
       {},
       {"Date:          Monday Sep 15 1997", "Day of year:   258", "Days to go:    107", "Moon's Age:    13.8 days",
        "Moon's Place:  PISCES", "Phase:         Full Harvest 95%"}},
      {"03-02-2024",
       0,
       {},
       {"Date:          Saturday Mar 2 2024", "Day of year:   62", "Days to go:    304", "Moon's Age:    21.7 days",
        "Moon's Place:  PISCES", "Phase:         Last Quarter 52%"}},
      {"01-01-2000",
       0,
       new_year_files,
       {"Date:          Saturday Jan 1 2000", "Day of year:   1", "Days to go:    365", "Moon's Age:    24.9 days",
        "Moon's Place:  SCORPIO", "Phase:         Waning Crescent 30%", "               Moon Runs Low",
        "Event:         (New Year's Day)", "Notes:         Buy milk", "               Call Ann", "",
        "               Third note, after an empty one", "Alarm:         07:30 Dentist",
        "History:       Born 1735 Paul Revere", "                 In 1863 Emancipation Proclamation",
        "                         New Year's observance", "                 In 2000 Only when a Saturday"}},
      {"02-29-2024",
       12,
       leap_day_files,
       {"Date:          Thursday Feb 29 2024", "Day of year:   60", "Days to go:    306", "Moon's Age:    21.2 days",
        "Moon's Place:  PISCES", "Phase:         Waning Gibbous 55%", "Event:         (Leap day)",
        "Notes:         Four years to wait again", "History:         In 2024 Thursday rule",
        "               Born 1792 A birth"}},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    const ProgramState state = report_state(t, c.date, c.hour, c.files);
    EXPECT_EQ(compose_today_report(state), c.expected) << c.date;
  }
}

// The panel's rows as the report labels them, blanks run together, for the report's lines to match.
std::string collapsed(std::string_view text) {
  // A blank is kept only after a character that is not one, so leading blanks go and each run
  // shrinks to one. At most one is then left at the end to remove.
  std::string out;
  for (char ch : text)
    if (ch != ' ' || (!out.empty() && out.back() != ' ')) out += ch;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string report_line(const Lines& report, std::string_view label) {
  for (const std::string& line : report)
    if (line.starts_with(label)) return collapsed(line);
  // A missing label gives a text of its own instead of an empty one, so a test can expect the
  // absence and a failure says which line was not there.
  return "(no " + std::string(label) + " line)";
}

TEST(TodayReport, FiguresAreTheClockScreens) {
  struct {
    // The dates include the first and last day of a year, days around 29 February, and 1 March
    // 2100, in a year that divides by four but has no leap day.
    int year, month, day, hour;
  } moments[] = {{2000, 1, 1, 0},  {2024, 2, 8, 12},  {2024, 2, 29, 23}, {2024, 3, 1, 5},   {1997, 9, 15, 20},
                 {1985, 6, 15, 0}, {2023, 12, 31, 9}, {2100, 3, 1, 14},  {2026, 10, 7, 18}, {1992, 1, 1, 0},
                 {2024, 2, 27, 3}, {2025, 7, 4, 11},  {2031, 4, 30, 22}};
  // Either moon, and in a zone away from Greenwich, so that the sky's local day counts.
  for (const MoonModel model : {MoonModel::classic, MoonModel::sky})
    for (const auto& m : moments) {
      TestPlatform t;
      t.time.set(m.year, m.month, m.day, m.hour, 20, 0);
      t.time.utc_offset = -7 * 3600;
      t.dir.write("almanac.dat",
                  "01-01(New Year's Day)\r\n02-29(Leap day)\r\n07-04(Independence Day)\r\n"
                  "10-07(An event)\r\n03-01(First of March)\r\n09-15(Harvest)\r\n");
      // The clock and the report each load the same files into a state of their own, so they agree
      // only if both work out the same figures.
      ProgramState clock;
      clock.moon_model = model;
      run_stages(Stage::start, clock, t.platform, Stage::clock_cycle);
      ProgramState report;
      report.moon_model = model;
      report.today = t.clock.date_text();
      load_report_day(report, t.files, m.hour, t.clock.zone());
      const Lines lines = compose_today_report(report);
      const std::string when =
          report.today.text() + " hour " + std::to_string(m.hour) + (model == MoonModel::sky ? " sky" : " classic");
      EXPECT_EQ(report_line(lines, "Day of year:"), collapsed(t.row(10, 46))) << when;
      EXPECT_EQ(report_line(lines, "Days to go:"), collapsed(t.row(11, 46))) << when;
      EXPECT_EQ(report_line(lines, "Moon's Age:"), collapsed(t.row(12, 46))) << when;
      EXPECT_EQ(report_line(lines, "Moon's Place:"), collapsed(t.row(13, 46))) << when;
      EXPECT_EQ(report_line(lines, "Phase:"), collapsed(t.row(14, 46))) << when;
      // The screen has weekday and date in two places, the report in one line. The weekday is cut
      // from its label and joined to the date from row 3.
      const std::string weekday = collapsed(t.row(9, 46)).substr(std::string_view("Day of Week: ").size());
      EXPECT_EQ(report_line(lines, "Date:"), "Date: " + weekday + " " + collapsed(t.row(3, 64, 77))) << when;
      const std::string remark = collapsed(t.row(15, 46));
      const Lines& all = lines;
      // The remark has no label in the report, so it is looked for as a whole line behind 15
      // blanks, the width of the label column. A day without a remark on the screen passes
      // unchecked.
      const bool remark_shown = std::find(all.begin(), all.end(), std::string(15, ' ') + remark) != all.end();
      EXPECT_TRUE(remark.empty() || remark_shown) << when << ": " << remark;
      const std::string event = collapsed(t.row(18));
      EXPECT_EQ(report_line(lines, "Event:"), event.empty() ? "(no Event: line)" : "Event: " + event) << when;
    }
}

TEST(TodayReport, LongTextsBreakAtWordsWithinTheWidth) {
  const std::string long_event =
      "(The longest event anyone ever wrote into the almanac file, which runs on well past one row of the screen)";
  const std::string long_note =
      "A note typed in an editor rather than the clock, longer than its box could show at all";
  const std::string one_word(100, 'x');
  TestPlatform t;
  ProgramState state =
      report_state(t, "05-05-2024", 10,
                   {{"almanac.dat", ("05-05" + long_event + "\r\n").c_str()},
                    {"notepad.dat", ("05-05-2024\r\n" + long_note + "\r\n" + one_word + "\r\n*\r\n").c_str()}});
  const Lines report = compose_today_report(state);
  std::string joined;
  for (const std::string& line : report) {
    EXPECT_LE(line.size(), report_width) << line;
    EXPECT_FALSE(line.ends_with(' ')) << line;
    // Cutting the 15 label columns and putting one blank for each line break makes a text broken
    // at words read whole again. The smaller of the two sizes matters because substr throws when
    // it starts past the end of a shorter line.
    joined += line.substr(std::min<std::size_t>(15, line.size())) + " ";
  }
  for (const std::string& text : {long_event, long_note}) EXPECT_NE(joined.find(text + " "), std::string::npos) << text;
  // A word too long for any line is cut where the line is full: 65 columns are left beside the
  // label, so 100 letters become 65 and 35.
  EXPECT_NE(joined.find(std::string(65, 'x') + " " + std::string(35, 'x') + " "), std::string::npos);
}

TEST(TodayReport, LineFitsAndCutsTheEventAtAWord) {
  // Date and phase with the blanks after them take 41 columns here, which leaves 39 for the event.
  // One of exactly 39 stays whole, one of 40 loses its last word, and a single word that is too
  // long is cut at column 39.
  struct {
    const char* event;
    const char* expected;
  } cases[] = {
      {"", "Wednesday Sep 18 2024  Full Harvest 94%"},
      {"(Picnic)", "Wednesday Sep 18 2024  Full Harvest 94%  (Picnic)"},
      {"(Exactly thirty-nine columns long here)",
       "Wednesday Sep 18 2024  Full Harvest 94%  (Exactly thirty-nine columns long here)"},
      {"(Forty columns long, so its last words!)",
       "Wednesday Sep 18 2024  Full Harvest 94%  (Forty columns long, so its last"},
      {"(A long, long event with many words that cannot all stand on one status line)",
       "Wednesday Sep 18 2024  Full Harvest 94%  (A long, long event with many words"},
      {"(Onewordthatisfartoolongtostandonthestatuslinewhole)",
       "Wednesday Sep 18 2024  Full Harvest 94%  (Onewordthatisfartoolongtostandonthesta"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    const std::string almanac = std::string("09-18") + c.event + "\r\n";
    const ProgramState state = report_state(t, "09-18-2024", 8, {{"almanac.dat", almanac.c_str()}});
    const std::string line = compose_today_line(state);
    EXPECT_EQ(line, c.expected) << c.event;
    EXPECT_LE(line.size(), report_width) << c.event;
  }
}

TEST(TodayReport, BreakAtWords) {
  // Blanks at a break are dropped, but those that open the text stay and count towards the width:
  // ten blanks and "longword" at width 12 leave room for "lo". Empty text gives one empty line,
  // not an empty list.
  struct {
    const char* text;
    std::size_t width;
    Lines expected;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"exactly10!", 10, {"exactly10!"}},
      {"two words here", 9, {"two words", "here"}},
      {"two   blanks  between", 8, {"two", "blanks", "between"}},
      {"abcdefghijklmno", 6, {"abcdef", "ghijkl", "mno"}},
      {"          text after ten blanks", 16, {"          text", "after ten blanks"}},
      {"          longword", 12, {"          lo", "ngword"}},
      {"end with blank ", 14, {"end with blank"}},
  };
  for (const auto& c : cases) EXPECT_EQ(break_at_words(c.text, c.width), c.expected) << '"' << c.text << '"';
}

TEST(TodayReport, CalendarDates) {
  // The form is exact: two digits, two digits, four digits, with hyphens and nothing before or
  // after. A century year has a 29 February only when it divides by 400, so 2000 passes while 1900
  // and 2100 fail. Years start at 0001.
  struct {
    const char* text;
    bool real;
  } cases[] = {
      {"02-29-2024", true},   {"02-29-2000", true},  {"02-29-1900", false}, {"02-29-2100", false},
      {"02-29-2023", false},  {"12-31-9999", true},  {"01-01-0001", true},  {"01-01-0000", false},
      {"13-01-2024", false},  {"00-10-2024", false}, {"04-31-2024", false}, {"04-30-2024", true},
      {"01-00-2024", false},  {"1-5-1994", false},   {"01/05/1994", false}, {"01-05-94", false},
      {"01-05-1994x", false}, {"+1-05-1994", false}, {"01- 5-1994", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_calendar_date(c.text), c.real) << c.text;
}

// A missing file is simply not there; one that fails to read is named, and the part it would have given
// is left out whole rather than shown in part.
TEST(TodayReport, FilesThatCannotBeReadLeaveTheirPartOut) {
  const std::vector<DataFile> files = {
      {"almanac.dat", "01-01(New Year's Day)\r\n"},
      {"notepad.dat", "01-01-2000\r\nFirst\r\nSecond\r\n*\r\n"},
      {"alrm.dat", "01-01-2000\r\nE07:30:35Dentist\r\n"},
      {"Jan.dat", "E01012000 First entry\r\nE01012000 Second entry\r\n"},
  };
  struct {
    const char* file;
    // How many lines are read before the error comes. For the notepad these are the date and
    // "First", a note that must not show although it was read.
    int lines_before;
    const char* gone;  // the label that no longer shows
  } cases[] = {
      {"notepad.dat", 2, "Notes:"},
      {"alrm.dat", 1, "Alarm:"},
      {"almanac.dat", 0, "Event:"},
      {"Jan.dat", 1, "History:"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.files.fail_reading(c.file, EIO, c.lines_before);
    std::vector<std::string> faults;
    const ProgramState state = report_state(t, "01-01-2000", 0, files, &faults);
    const Lines report = compose_today_report(state);
    EXPECT_EQ(faults, Lines{std::string(c.file) + ": Input/output error"});
    for (const char* label : {"Notes:", "Alarm:", "Event:", "History:"}) {
      // One failed file takes only its own part away; the other three labels must still be there.
      const bool shown = report_line(report, label).starts_with(label);
      EXPECT_EQ(shown, std::string_view(label) != c.gone) << c.file << " " << label;
    }
    EXPECT_EQ(report.front(), "Date:          Saturday Jan 1 2000") << c.file;
  }
  // No files at all, or a FIFO under a name: nothing to name, and the almanac's own lines alone.
  for (const bool fifo : {false, true}) {
    TestPlatform t;
    if (fifo) {
      // Opening a FIFO to read normally waits for a writer, and none ever comes here, so the load
      // has to finish without waiting on it.
      ASSERT_EQ(::mkfifo((t.dir.path() + "/notepad.dat").c_str(), 0644), 0);
    }
    std::vector<std::string> faults;
    const ProgramState state = report_state(t, "01-01-2000", 0, {}, &faults);
    EXPECT_EQ(faults, Lines{}) << fifo;
    // Six lines of date and moon figures, and the moon remark that 1 January 2000 has.
    EXPECT_EQ(compose_today_report(state).size(), 7u) << fifo;
  }
}

TEST(TodayReport, AnAlarmShowsOnlyWhenEnabledForThatDay) {
  // The file holds the time with seconds and the report shows hours and minutes only: 07:30:35
  // becomes 07:30. An alarm without a message ends after its time.
  struct {
    const char* alarm_file;
    const char* expected;  // the alarm line, or "" for none
  } cases[] = {
      {"06-01-2024\r\nE07:30:35Dentist\r\n", "Alarm:         07:30 Dentist"},
      {"06-01-2024\r\nE23:05:35\r\n", "Alarm:         23:05"},
      {"06-01-2024\r\nDDisabled 14:02Dentist\r\n", ""},
      {"06-02-2024\r\nE07:30:35Tomorrow\r\n", ""},
      {"06-01-2024\r\n", ""},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    const ProgramState state = report_state(t, "06-01-2024", 9, {{"alrm.dat", c.alarm_file}});
    const std::string line = report_line(compose_today_report(state), "Alarm:");
    EXPECT_EQ(line, collapsed(*c.expected ? c.expected : "(no Alarm: line)")) << c.alarm_file;
  }
}

// A report holds what the notepad pane could show, and counts the rest, over two blocks of the day too.
TEST(TodayReport, NotesBeyondThePanesAreCounted) {
  // Builds one block for the day with numbered notes. The numbering can run on from block to
  // block, as with 1 to 5 and then 6 to 15.
  const auto notes = [](int from, int count) {
    std::string block = "04-01-2024\r\n";
    for (int i = from; i < from + count; ++i) block += "Note " + std::to_string(i) + "\r\n";
    return block + "*\r\n";
  };
  struct {
    std::string file;
    std::size_t left_out;
    const char* last;  // the report's last line
  } cases[] = {
      {notes(1, 7), 0, "               Note 7"},
      {notes(1, 8), 1, "               (1 more note)"},
      {notes(1, 5) + "03-31-2024\r\nOther day\r\n*\r\n" + notes(6, 10), 8, "               (8 more notes)"},
  };
  for (const auto& c : cases) {
    TestPlatform t;
    t.dir.write("notepad.dat", c.file);
    ProgramState state;
    state.today = "04-01-2024";
    const ReportDay day = load_report_day(state, t.files, 9, t.clock.zone());
    EXPECT_EQ(day.notes_left_out, c.left_out) << c.last;
    // The state does not tell how many notes were left out, so the count from loading is passed
    // on. In the last case 5 + 10 notes less the 7 shown leave 8.
    const Lines report = compose_today_report(state, day.notes_left_out);
    EXPECT_EQ(report.back(), c.last);
    // The capital N keeps the closing "(8 more notes)" out of this count.
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& l) { return l.find("Note ") != std::string::npos; }),
              7)
        << c.last;
  }
}

TEST(TodayReport, ADirectoryWithoutAnyDataFileIsNamed) {
  TestPlatform t;
  EXPECT_EQ(no_data_files(t.files), "no data file (notepad.dat, almanac.dat, ...)");
  // One data file is enough, even an empty one, with its name in capitals or for another month
  // than today's.
  for (const char* name : {"ALRM.DAT", "dec.dat"}) {
    TestPlatform one;
    one.dir.write(name, "");
    EXPECT_EQ(no_data_files(one.files), std::nullopt) << name;
  }
}

}  // namespace
