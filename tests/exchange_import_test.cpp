// Calendar programs' and address books' files imported into the data files: what each becomes, what
// is skipped and why, and that a second import adds nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/calendar_import.h"
#include "support/crlf_text.h"
#include "support/test_platform.h"

namespace {
using Lines = std::vector<std::string>;

// Imports calendar and contact files given as text and compares what lands in notepad.dat and
// almanac.dat line by line. Small helpers build the iCalendar text: vevent makes one event, joined
// puts components in a row and calendar wraps them. Each case starts on a TestPlatform of its own
// and goes through import_calendar_file; then its summary, its reasons for skipping and the data
// files are checked. The calendar cases and the fixtures are imported a second time to show that
// nothing is doubled. Expected bytes outside ASCII are code page 437.
std::string calendar(const Lines& body) {
  Lines lines = {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Test//Test//EN"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.emplace_back("END:VCALENDAR");
  return crlf(lines);
}

// The UID is made from the summary, so events with different summaries get different UIDs. An
// empty summary is still written, as SUMMARY: with nothing after it, which one of the cases relies
// on.
Lines vevent(const std::string& summary, const Lines& properties) {
  Lines lines = {"BEGIN:VEVENT", "UID:" + summary + "@test", "DTSTAMP:20270101T000000Z", "SUMMARY:" + summary};
  lines.insert(lines.end(), properties.begin(), properties.end());
  lines.emplace_back("END:VEVENT");
  return lines;
}

Lines joined(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Puts end in the place of each CR LF: "a\r\nb\r\n" with "\n" becomes "a\nb\n".
std::string replaced_line_ends(std::string text, std::string_view end) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = text.find("\r\n", at);
    // When no further CR LF is found the length is larger than the text, and substr cuts it to
    // what is left. The break then keeps the text from gaining a line end it did not have.
    out += text.substr(at, next - at);
    if (next == std::string::npos) break;
    out += end;
    at = next + 2;
  }
  return out;
}

// Summer time begins on the second Sunday of March and ends on the first Sunday of November, both
// at 02:00 local time. In 2027 these are 14 March and 7 November, the days the cases below use.
const Lines new_york_zone = {"BEGIN:VTIMEZONE",
                             "TZID:America/New_York",
                             "BEGIN:DAYLIGHT",
                             "TZOFFSETFROM:-0500",
                             "TZOFFSETTO:-0400",
                             "DTSTART:20070311T020000",
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU",
                             "END:DAYLIGHT",
                             "BEGIN:STANDARD",
                             "TZOFFSETFROM:-0400",
                             "TZOFFSETTO:-0500",
                             "DTSTART:20071104T020000",
                             "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU",
                             "END:STANDARD",
                             "END:VTIMEZONE"};

// The doubled backslashes leave \, and \; in the file, iCalendar's escapes for a comma and a
// semicolon; the expected note has them plain.
const std::string long_description =
    "DESCRIPTION:The agenda: the budget for the spring\\, the new roof\\, the garden party and who brings "
    "what\\; then anything else.";

// Both data files are compared whole, so an empty list means that nothing at all may be written to
// that file.
struct ImportCase {
  const char* what;
  std::string text;
  Lines notepad;        // notepad.dat afterwards, without its CR LF
  Lines almanac;        // almanac.dat afterwards
  std::string summary;  // the report's line, after "FILE: "
  Lines skipped;        // a part of each reason, in order
};

// In the case with brackets, these are put on after wrapping: the 01-14-2027 that ends the long
// sentence moves to a line of its own and gets them. 1-14-2027, without the leading zero, stays as
// it is. Among the skipped ones, a DURATION of P1D still makes a note while P2D is more than one
// day.
std::vector<ImportCase> import_cases() {
  // Shared by the cases on line ends and the byte-order mark, which must all give this same note.
  const std::string one_note = calendar(vevent("Lunch", {"DTSTART;VALUE=DATE:20270105"}));
  const std::string added_one = "1 note and 0 events added, 0 already present, 0 skipped";
  // New York's times go through UTC to Berlin's clock. 01:30 before the March change is UTC-5, so
  // 06:30 UTC and 07:30 here; 03:30 after it is UTC-4, so 07:30 UTC and 08:30. The skipped 02:30
  // is read with the offset before the change, 07:30 UTC, and gives 08:30 too. The 01:30 that
  // comes twice in November is taken the first time, at UTC-4: 05:30 UTC and 06:30 here.
  return {
      {"times in a zone of the file, either side of its change to summer time",
       calendar(joined({new_york_zone, vevent("Before", {"DTSTART;TZID=America/New_York:20270314T013000"}),
                        vevent("After", {"DTSTART;TZID=America/New_York:20270314T033000"})})),
       {"03-14-2027", "07:30 Before", "*", "03-14-2027", "08:30 After", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"a time its change to summer time skips, and one its change back shows twice",
       calendar(joined({new_york_zone, vevent("Skipped", {"DTSTART;TZID=America/New_York:20270314T023000"}),
                        vevent("Twice", {"DTSTART;TZID=America/New_York:20271107T013000"})})),
       {"03-14-2027", "08:30 Skipped", "*", "11-07-2027", "06:30 Twice", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"a zone known by its name alone, the user's own zone changing in between",
       calendar(joined({vevent("Spring", {"DTSTART;TZID=Europe/London:20270328T003000"}),
                        vevent("Later", {"DTSTART;TZID=Europe/London:20270328T023000"})})),
       {"03-28-2027", "01:30 Spring", "*", "03-28-2027", "03:30 Later", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"23:30 UTC is the next day here",
       calendar(vevent("Late call", {"DTSTART:20271231T233000Z", "DTEND:20280101T000000Z"})),
       {"01-01-2028", "00:30 Late call", "*"},
       {},
       added_one,
       {}},
      {"a floating time is the time here",
       calendar(vevent("Gym", {"DTSTART:20270105T070000"})),
       {"01-05-2027", "07:00 Gym", "*"},
       {},
       added_one,
       {}},
      {"a long description is wrapped at words to the notepad's width",
       calendar(vevent("Board meeting", {"DTSTART;VALUE=DATE:20270105", long_description})),
       {"01-05-2027", "Board meeting", "The agenda: the budget for the", "spring, the new roof, the",
        "garden party and who brings", "what; then anything else.", "*"},
       {},
       added_one,
       {}},
      {"a line that would end a block, or start one of another day, is put in brackets",
       calendar(vevent("Forms", {"DTSTART;VALUE=DATE:20270105",
                                 "DESCRIPTION:*\\n01-14-2027\\nBring the forms signed before 01-14-2027\\n1-14-2027"})),
       {"01-05-2027", "Forms", "(*)", "(01-14-2027)", "Bring the forms signed before", "(01-14-2027)", "1-14-2027",
        "*"},
       {},
       added_one,
       {}},
      {"characters that code page 437 lacks are replaced and counted",
       calendar(vevent("Caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x8e\x89 \xc3\x9f \xe2\x86\x92 Bonn",
                       {"DTSTART;VALUE=DATE:20270105"})),
       {"01-05-2027", "Caf\x82 ? ? \xe1 ? Bonn", "*"},
       {},
       added_one + ", 3 characters replaced",
       {}},
      {"LF-only line ends", replaced_line_ends(one_note, "\n"), {"01-05-2027", "Lunch", "*"}, {}, added_one, {}},
      {"CR-only line ends", replaced_line_ends(one_note, "\r"), {"01-05-2027", "Lunch", "*"}, {}, added_one, {}},
      {"a byte-order mark", "\xEF\xBB\xBF" + one_note, {"01-05-2027", "Lunch", "*"}, {}, added_one, {}},
      {"blanks after BEGIN and END",
       crlf({"BEGIN:VCALENDAR ", "VERSION:2.0", "BEGIN:VEVENT\t", "UID:a@test", "SUMMARY:Lunch",
             "DTSTART;VALUE=DATE:20270105", "END:VEVENT ", "END:VCALENDAR  "}),
       {"01-05-2027", "Lunch", "*"},
       {},
       added_one,
       {}},
      {"blank lines before the calendar, and a second calendar after it",
       "\r\n" + one_note + calendar(vevent("Dinner", {"DTSTART;VALUE=DATE:20270106"})),
       {"01-05-2027", "Lunch", "*", "01-06-2027", "Dinner", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"a yearly rule on the start's own day is an event line",
       calendar(joined({vevent("Anna's birthday", {"DTSTART;VALUE=DATE:19850614", "RRULE:FREQ=YEARLY"}),
                        vevent("Leap", {"DTSTART;VALUE=DATE:20000229", "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29"})})),
       {},
       {"06-14(Anna's birthday)", "02-29(Leap)"},
       "0 notes and 2 events added, 0 already present, 0 skipped",
       {}},
      {"what the almanac cannot hold is skipped, never guessed",
       calendar(joined({vevent("Weekly", {"DTSTART:20270104T100000", "RRULE:FREQ=WEEKLY;BYDAY=MO"}),
                        vevent("Monthly", {"DTSTART;VALUE=DATE:20270115", "RRULE:FREQ=MONTHLY"}),
                        vevent("Mothers", {"DTSTART;VALUE=DATE:20270509", "RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=2SU"}),
                        vevent("Fortnight", {"DTSTART;VALUE=DATE:20270705", "DTEND;VALUE=DATE:20270719"}),
                        vevent("Weekend", {"DTSTART;VALUE=DATE:20270710", "DURATION:P2D"}),
                        vevent("One day", {"DTSTART;VALUE=DATE:20270712", "DURATION:P1D"}),
                        vevent("Nowhere", {"DTSTART;TZID=Mars/Olympus:20270105T100000"}),
                        vevent("Ancient", {"DTSTART;VALUE=DATE:00001231"}),
                        {"BEGIN:VTODO", "UID:todo@test", "DTSTAMP:20270101T000000Z", "SUMMARY:Someday", "END:VTODO"},
                        {"BEGIN:VTODO", "UID:due@test", "DTSTAMP:20270101T000000Z", "SUMMARY:Taxes",
                         "DUE;VALUE=DATE:20270531", "END:VTODO"}})),
       {"07-12-2027", "One day", "*", "05-31-2027", "Taxes", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 8 skipped",
       {"\"Weekly\" skipped: it repeats by the rule FREQ=WEEKLY;BYDAY=MO", "\"Monthly\" skipped: it repeats",
        "\"Mothers\" skipped: it repeats", "\"Fortnight\" skipped: it lasts more than one day",
        "\"Weekend\" skipped: it lasts more than one day",
        "\"Nowhere\" skipped: its time zone \"Mars/Olympus\" is not known",
        "\"Ancient\" skipped: its date is before year 1 or after 9999", "\"Someday\" skipped: a to-do without a date"}},
      {"an empty summary or description is none",
       calendar(joined({vevent("", {"DTSTART;VALUE=DATE:20270105", "DESCRIPTION:Call Ann"}),
                        vevent("Bare", {"DTSTART;VALUE=DATE:20270106", "DESCRIPTION:"})})),
       {"01-05-2027", "Call Ann", "*", "01-06-2027", "Bare", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"the line ends and blanks that end a description are no lines",
       calendar(joined({vevent("Dentist", {"DTSTART;VALUE=DATE:20270105", "DESCRIPTION:\\n"}),
                        vevent("Dinner", {"DTSTART;VALUE=DATE:20270106", "DESCRIPTION:\\nBring wine\\n\\n "})})),
       {"01-05-2027", "Dentist", "*", "01-06-2027", "Dinner", "", "Bring wine", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 0 skipped",
       {}},
      {"a file cut off before its end adds nothing",
       crlf({"BEGIN:VCALENDAR", "VERSION:2.0", "BEGIN:VEVENT", "UID:a@test", "SUMMARY:Lunch",
             "DTSTART;VALUE=DATE:20270105", "END:VEVENT"}),
       {},
       {},
       "nothing imported: it ends before END:VCALENDAR",
       {}},
      {"a broken start, rule or text skips its component; a broken time stamp does not",
       calendar(joined({vevent("Lunch", {"DTSTART;VALUE=DATE:20270105"}), vevent("Broken", {"DTSTART:next Tuesday"}),
                        vevent("Month 13", {"DTSTART:2027-13-45"}), vevent("Hour 25", {"DTSTART:20270105T250000"}),
                        vevent("Rule", {"DTSTART;VALUE=DATE:20270105", "RRULE:FREQ=SOMETIMES"}),
                        vevent("Stamp", {"DTSTART;VALUE=DATE:20270106", "CREATED:yesterday"})})),
       {"01-05-2027", "Lunch", "*", "01-06-2027", "Stamp", "*"},
       {},
       "2 notes and 0 events added, 0 already present, 4 skipped",
       {"\"Broken\" skipped: it does not read", "\"Month 13\" skipped: its start is no day of the calendar",
        "\"Hour 25\" skipped: its start is no day of the calendar", "\"Rule\" skipped: it does not read"}},
      {"an empty file", "", {}, {}, "nothing imported: it is empty", {}},
      {"a file that is no calendar",
       "Dear Ann,\r\nsee you on Monday.\r\n",
       {},
       {},
       "nothing imported: it is neither iCalendar nor vCard",
       {}},
  };
}

// Drops one CR from the end of each line, so files with CR LF compare as plain lines. A last line
// end adds no empty line, and an empty text gives no lines at all.
Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(CalendarImport, EachKindOfFileAndComponent) {
  // The expected times are in this zone. A floating time is kept as written, while UTC times and
  // times in a named zone are converted to it.
  const ScopedTimeZone zone("Europe/Berlin");
  for (const ImportCase& c : import_cases()) {
    SCOPED_TRACE(c.what);
    // A new platform for each case, or the lines one case wrote would turn up in the files of the
    // next.
    TestPlatform t;
    const FileImport imported = import_calendar_file(t.files, "in.ics", c.text);
    EXPECT_EQ(imported.summary, "in.ics: " + c.summary);
    EXPECT_EQ(lines_of(t.dir.read("notepad.dat")), c.notepad);
    EXPECT_EQ(lines_of(t.dir.read("almanac.dat")), c.almanac);
    // The loop below indexes both lists with the same i, so the sizes must agree before it runs.
    ASSERT_EQ(imported.skipped.size(), c.skipped.size());
    // rfind from position 0 can match at the start alone, so this checks how each reason begins
    // and leaves its end open.
    for (std::size_t i = 0; i < c.skipped.size(); ++i)
      EXPECT_EQ(imported.skipped[i].rfind("in.ics: " + c.skipped[i], 0), 0u) << imported.skipped[i];
    // An import is clean when the file was accepted and nothing in it was skipped; characters
    // replaced by a question mark do not count against it.
    EXPECT_EQ(imported.clean, c.skipped.empty() && !c.summary.starts_with("nothing"));

    // The same file again adds nothing.
    const std::string notepad = t.dir.read("notepad.dat"), almanac = t.dir.read("almanac.dat");
    const FileImport again = import_calendar_file(t.files, "in.ics", c.text);
    // Compared as raw text and not through lines_of, so a second import that changed no more than
    // the line ends would be noticed too.
    EXPECT_EQ(t.dir.read("notepad.dat"), notepad);
    EXPECT_EQ(t.dir.read("almanac.dat"), almanac);
    // A file refused as a whole has no counts in its summary, so for it the unchanged data files
    // are the whole check.
    if (!c.summary.starts_with("nothing")) {
      EXPECT_TRUE(again.summary.starts_with("in.ics: 0 notes and 0 events added")) << again.summary;
    }
  }
}

// Reads in binary mode so that the line ends arrive as they are stored. A fixture that cannot be
// opened gives an empty text, which the check reports by its name.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ALMANAC_SOURCE_DIR) + "/tests/fixtures/exchange/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(bytes.str().empty()) << name;
  return bytes.str();
}

// The file's name also stands before the summary and before each reason, so it is part of what is
// compared.
struct FixtureCase {
  const char* file;
  Lines notepad;
  Lines almanac;
  std::string summary;
  Lines skipped;
};

// Files as a desktop calendar program, a phone and address books write them.
TEST(CalendarImport, WhatCalendarProgramsAndAddressBooksWrite) {
  const ScopedTimeZone zone("Europe/Berlin");
  // The notes are not sorted by date: the flight in March stands after the holiday in July. One
  // birthday is split into two literals because a hex escape takes in every hex digit that follows
  // it, and the letter a after \xa1 would be read as part of the number.
  const FixtureCase cases[] = {
      {"calendar_program.ics",
       {"01-12-2027", "08:30 Dentist, Dr. Berg", "Bring the insurance card, the", "old X-rays and the list of",
        "questions; ask about the crown.", "*", "07-08-2027", "Summer holiday starts", "*", "03-29-2027",
        "23:30 Flight home", "*"},
       {"06-14(Anna's birthday)"},
       "3 notes and 1 event added, 0 already present, 1 skipped",
       {"\"Team meeting\" skipped: it repeats by the rule FREQ=WEEKLY;BYDAY=MO"}},
      {"contacts_v3.vcf",
       {},
       {"12-20(Anna Lindqvist's birthday)", "03-08(Chidi Okafor's birthday)", "02-29(Y?ki Nakamura's birthday)"},
       "0 notes and 3 events added, 0 already present, 0 skipped, 1 character replaced",
       {}},
      {"contacts_v4.vcf",
       {},
       {"12-20(Jos\x82 Garc\xa1"
        "a's birthday)",
        "12-20(Mei Chen's birthday)", "05-03(Priya ? Raman's birthday)"},
       "0 notes and 3 events added, 0 already present, 1 skipped, 1 character replaced",
       {"\"Great-grandfather Ole\" skipped: its birthday is a text"}},
      {"contacts_v21.vcf",
       {},
       {"11-02(Elif \x99zt\x81rk's birthday)", "07-04(Andr\x82 Lef\x8avre's birthday)"},
       "0 notes and 2 events added, 0 already present, 0 skipped",
       {}},
  };
  for (const FixtureCase& c : cases) {
    SCOPED_TRACE(c.file);
    TestPlatform t;
    const FileImport imported = import_calendar_file(t.files, c.file, fixture(c.file));
    EXPECT_EQ(imported.summary, std::string(c.file) + ": " + c.summary);
    EXPECT_EQ(lines_of(t.dir.read("notepad.dat")), c.notepad);
    EXPECT_EQ(lines_of(t.dir.read("almanac.dat")), c.almanac);
    ASSERT_EQ(imported.skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < c.skipped.size(); ++i)
      EXPECT_EQ(imported.skipped[i].rfind(std::string(c.file) + ": " + c.skipped[i], 0), 0u) << imported.skipped[i];
    // The second import has to recognise the birthdays even where a character was replaced, as
    // almanac.dat holds just the question mark.
    const FileImport again = import_calendar_file(t.files, c.file, fixture(c.file));
    EXPECT_TRUE(again.summary.starts_with(std::string(c.file) + ": 0 notes and 0 events added")) << again.summary;
    EXPECT_EQ(lines_of(t.dir.read("almanac.dat")), c.almanac);
  }
}

TEST(CalendarImport, ADataFileThatCannotBeWrittenIsNamedAndNothingOfItIsAdded) {
  TestPlatform t;
  // Makes the data files' writes fail as they would on a full disk.
  t.files.write_error = ENOSPC;
  const FileImport imported =
      import_calendar_file(t.files, "in.ics", calendar(vevent("Lunch", {"DTSTART;VALUE=DATE:20270105"})));
  EXPECT_FALSE(imported.clean);
  // The note is counted as not written and not as skipped, although its message comes back in the
  // skipped list.
  EXPECT_EQ(imported.summary, "in.ics: 0 notes and 0 events added, 0 already present, 0 skipped, 1 not written");
  ASSERT_EQ(imported.skipped.size(), 1u);
  EXPECT_EQ(imported.skipped[0], "NOTEPAD.DAT could not be written (No space left on device); no note was added.");
  // The failed write must not leave a file behind, not even an empty one.
  EXPECT_FALSE(t.dir.exists("notepad.dat"));
}

}  // namespace

namespace {
// The birthday forms address books write, one card each.
TEST(VcardImport, EveryFormOfBirthday) {
  // The year is dropped from each form, so full dates, dates without a year and a year marked as
  // omitted all end as 12-20. A date with a time keeps its day, and an N line is put together as
  // prefix, given, middle and family name. --0230 is refused even without a year, as no February
  // has 30 days, while 02-29 is taken. A case with neither line nor reason is a card without a
  // birthday, which is passed over and not reported.
  const struct {
    std::string card_lines;
    std::string line;    // almanac.dat's new line, or empty
    std::string reason;  // or why the card is skipped
  } cases[] = {
      {"FN:Ann\r\nBDAY:1977-12-20\r\n", "12-20(Ann's birthday)", ""},
      {"FN:Ann\r\nBDAY:19771220\r\n", "12-20(Ann's birthday)", ""},
      {"FN:Ann\r\nBDAY:--1220\r\n", "12-20(Ann's birthday)", ""},
      {"FN:Ann\r\nBDAY:--12-20\r\n", "12-20(Ann's birthday)", ""},
      {"FN:Ann\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-12-20\r\n", "12-20(Ann's birthday)", ""},
      {"FN:Ann\r\nitem1.BDAY;VALUE=date:1977-12-20T08:00:00Z\r\n", "12-20(Ann's birthday)", ""},
      {"N:Smith;Ann;Marie;Dr.;\r\nBDAY:1980-02-29\r\n", "02-29(Dr. Ann Marie Smith's birthday)", ""},
      {"FN:Ann\\, the elder\r\nBDAY:1977-12-20\r\n", "12-20(Ann, the elder's birthday)", ""},
      {"FN:Ann Lo\r\n ng Name\r\nBDAY:1977-12-20\r\n", "12-20(Ann Long Name's birthday)", ""},
      {"BDAY:1977-12-20\r\n", "12-20(Birthday)", ""},
      {"FN:Ann\r\nBDAY:1977-13-40\r\n", "", "\"Ann\" skipped: its birthday \"1977-13-40\" is no month and day"},
      {"FN:Ann\r\nBDAY:--0230\r\n", "", "\"Ann\" skipped: its birthday \"--0230\" is no month and day"},
      {"FN:Ann\r\nBDAY;VALUE=text:circa 1800\r\n", "", "\"Ann\" skipped: its birthday is a text, \"circa 1800\""},
      {"FN:Ann\r\nTEL:+1 555 0100\r\n", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card_lines);
    TestPlatform t;
    const FileImport imported =
        import_calendar_file(t.files, "in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.card_lines + "END:VCARD\r\n");
    EXPECT_EQ(lines_of(t.dir.read("almanac.dat")), c.line.empty() ? Lines{} : Lines{c.line});
    // The check below reads the first reason, so the list must be known to hold one.
    ASSERT_EQ(imported.skipped.size(), c.reason.empty() ? 0u : 1u);
    if (!c.reason.empty()) {
      EXPECT_EQ(imported.skipped[0], "in.vcf: " + c.reason);
    }
  }
  TestPlatform t;
  // The birthday line itself is complete, but without END:VCARD the file is refused as a whole and
  // almanac.dat is not created.
  const FileImport cut = import_calendar_file(t.files, "in.vcf", "BEGIN:VCARD\r\nFN:Ann\r\nBDAY:1977-12-20\r\n");
  EXPECT_EQ(cut.summary, "in.vcf: nothing imported: it ends before END:VCARD");
  EXPECT_FALSE(t.dir.exists("almanac.dat"));
}
// Older address books write names in a single-byte character set and say so; without the saying, a
// name is UTF-8.
TEST(VcardImport, NamesInTheCharacterSetTheCardNames) {
  // Each name is read in the card's character set and written in code page 437. 0xFC is ü in
  // ISO-8859-1 and becomes 0x81; 0x83 is the florin sign in Windows-1252 and becomes 0x9F. The
  // euro sign, the control character 0x81 of ISO-8859-1 and a lone 0xE9, which is not valid UTF-8,
  // each become a question mark.
  const struct {
    std::string name_line;
    std::string line;
    bool replaced;  // one character, which code page 437 lacks
  } cases[] = {
      {"FN;CHARSET=ISO-8859-1:Ren\xe9 Dupont", "12-20(Ren\x82 Dupont's birthday)", false},
      {"N;CHARSET=iso-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=FCrgen;;;", "12-20(J\x81rgen M\x81ller's birthday)",
       false},
      {"FN;CHARSET=Windows-1252:Na\xefve \x80uro \x83", "12-20(Na\x8bve ?uro \x9f's birthday)", true},
      {"FN;CHARSET=ISO-8859-1:Un\x81used", "12-20(Un?used's birthday)", true},
      {"FN;CHARSET=UTF-8:Ren\xc3\xa9", "12-20(Ren\x82's birthday)", false},
      {"FN:Ren\xe9", "12-20(Ren?'s birthday)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name_line);
    TestPlatform t;
    const FileImport imported = import_calendar_file(
        t.files, "in.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\n" + c.name_line + "\r\nBDAY:19771220\r\nEND:VCARD\r\n");
    EXPECT_EQ(lines_of(t.dir.read("almanac.dat")), Lines{c.line});
    // The number of replaced characters is added to the summary only when there are some, so
    // otherwise the line has to end with the skipped count.
    EXPECT_TRUE(imported.summary.ends_with(c.replaced ? ", 1 character replaced" : ", 0 skipped")) << imported.summary;
  }
}
}  // namespace
