// The data files as calendar items, their UIDs, and items to iCalendar and back.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "exchange/content_hash.h"
#include "exchange/data_items.h"
#include "exchange/icalendar.h"
#include "support/crlf_text.h"
#include "support/test_platform.h"

namespace {
using Lines = std::vector<std::string>;

// Builds a note with its date as MM-DD-YYYY, an empty time and one entry per line of text. A note
// may have no lines at all, which is a different item from a note with one empty line.
Item note(std::string date, Lines lines) { return {ItemKind::note, std::move(date), "", std::move(lines)}; }
// An event holds only month and day, since it returns each year, and exactly one line, so
// event("07-04", "") holds one empty string and not an empty list.
Item event(std::string month_day, std::string text) {
  return {ItemKind::event, std::move(month_day), "", {std::move(text)}};
}

// Splits at CR LF only, so a stray CR or LF stays inside its line where a test can see it. Text
// that ends in CR LF gives no empty last line: "a\r\nb\r\n" becomes "a" and "b".
Lines lines_of(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 2);
  }
  return lines;
}

// Reads a length from each lead byte and then demands that many bytes less one of the form
// 10xxxxxx, so a character cut off at either end of the text makes it fail.
bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A byte from 0x80 to 0xbf in lead position gets length 0. That is what a line would begin
    // with if it held the tail of a cut character.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    // Must come before the loop below, which reads up to text[i + length - 1] without a check of
    // its own.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(ContentHash, MatchesTheStandardsTestVectors) {
  // The lengths matter: 56 bytes leave no room for SHA-256's padding and length in the first
  // 64-byte block, so a second is needed, and 1000 bytes run through fifteen full blocks with 40
  // bytes left over.
  const struct {
    std::string input;
    std::string_view hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& c : cases) EXPECT_EQ(sha256_hex(c.input), c.hex) << c.input.size() << " bytes";
}

TEST(ItemUid, ComesFromTheContentAloneAndIsTheSameEverywhere) {
  const Item milk = note("01-02-2027", {"Buy milk", "Call Ann"});
  // Pinned: a UID that changed between versions would make every calendar that holds our items hold
  // them twice after the next export.
  EXPECT_EQ(item_uid(milk), "note-" + item_hash(milk).substr(0, 32) + "@almanac");
  // The hashed text is kind, date, time and each line, every one ended by "\n". The empty line
  // after the date is the note's empty time.
  EXPECT_EQ(item_hash(milk), sha256_hex("note\n01-02-2027\n\nBuy milk\nCall Ann\n"));
  // Each entry changes one thing: the date, a missing line, two lines run together, an empty line
  // at the end, the kind. The third would hash the same as milk if lines were joined without a
  // separator.
  const Item differing[] = {
      note("01-03-2027", {"Buy milk", "Call Ann"}),
      note("01-02-2027", {"Buy milk"}),
      note("01-02-2027", {"Buy milkCall Ann"}),
      note("01-02-2027", {"Buy milk", "Call Ann", ""}),
      {ItemKind::event, "01-02-2027", "", {"Buy milk", "Call Ann"}},
  };
  for (const Item& other : differing) EXPECT_NE(item_uid(other), item_uid(milk)) << item_title(other);
  EXPECT_EQ(item_uid(note("01-02-2027", {"Buy milk", "Call Ann"})), item_uid(milk));
}

TEST(DataItems, AreTheLiveNotesTheYearlyEventsAndTheEnabledAlarm) {
  TestPlatform t;
  // Blocks run from a date line to "*". The deleted block and the lone "*" give nothing, the
  // second "Buy milk" merges with the first, and the last block counts though its "*" is missing.
  t.dir.write("notepad.dat",
              crlf({"01-02-2027", "Buy milk", "*", "Deleted 01-01-2027", "Old", "*", "*", "1-5-1994", "Typed by hand",
                    "*", "01-02-2027", "Buy milk", "*", "02-29-2028", "*", "03-01-2027", "Last, unfinished"}));
  t.dir.write("almanac.dat", crlf({"LMy almanac", "PORT=COM1:", "12-25(Christmas)", "02-29Leap day", "13-01(No month)",
                                   "Lunch at noon", "07-04"}));
  // The E marks the alarm as enabled. Of 07:30:35 the item keeps just 07:30.
  t.dir.write("alrm.dat", crlf({"12-24-2027", "E07:30:35Dentist"}));
  const DataItems read = read_data_items(t.files, true);
  const std::vector<Item> expected = {
      note("01-02-2027", {"Buy milk"}),
      note("02-29-2028", {}),
      note("03-01-2027", {"Last, unfinished"}),
      event("12-25", "(Christmas)"),
      event("02-29", "Leap day"),
      event("07-04", ""),
      {ItemKind::alarm, "12-24-2027", "07:30", {"Dentist"}},
  };
  EXPECT_EQ(read.items, expected);
  // Only the malformed date is reported. The other almanac.dat lines that are no events, such as
  // "13-01(No month)", are passed over without a fault.
  ASSERT_EQ(read.faults.size(), 1u);
  EXPECT_NE(read.faults[0].find("\"1-5-1994\""), std::string::npos) << read.faults[0];
  EXPECT_FALSE(read.unreadable);

  // The second argument decides whether the alarm is read, so false gives one item less. A line
  // beginning with D, as below, has the same effect even with true.
  EXPECT_EQ(read_data_items(t.files, false).items.size(), expected.size() - 1);
  t.dir.write("alrm.dat", crlf({"12-24-2027", "DDisabled 14:02Dentist"}));
  EXPECT_EQ(read_data_items(t.files, true).items.size(), expected.size() - 1);
}

TEST(DataItems, AFileThatCannotBeReadWholeIsNamedAndMissingFilesHoldNothing) {
  TestPlatform t;
  EXPECT_TRUE(read_data_items(t.files, true).items.empty());
  EXPECT_TRUE(read_data_items(t.files, true).faults.empty());
  t.dir.write("notepad.dat", crlf({"01-02-2027", "Buy milk", "*"}));
  t.files.fail_reading("notepad.dat", EIO, 2);
  const DataItems read = read_data_items(t.files, false);
  // This flag is what separates a file that failed from one that is missing or empty, since the
  // item list is empty in all these cases.
  EXPECT_TRUE(read.unreadable);
  EXPECT_TRUE(read.items.empty());
  ASSERT_EQ(read.faults.size(), 1u);
  EXPECT_EQ(read.faults[0].rfind("notepad.dat: ", 0), 0u) << read.faults[0];
}

TEST(AddItems, AppendsWhatIsNotThereOnceAndCountsTheRest) {
  TestPlatform t;
  t.dir.write("notepad.dat", crlf({"01-02-2027", "Buy milk", "*", "Deleted 01-02-2027", "Buy bread", "*"}));
  t.dir.write("almanac.dat", crlf({"LMy almanac", "12-25Christmas"}));
  const std::vector<Item> items = {
      note("01-02-2027", {"Buy milk"}),   // there
      note("01-02-2027", {"Buy bread"}),  // new: the block deleted that day does not count
      note("01-02-2027", {"Buy bread"}),  // new, but given twice
      event("12-25", "(Christmas)"),      // there, without its parentheses
      event("02-29", "(Leap day)"),       // new
      {ItemKind::alarm, "12-24-2027", "07:30", {"Dentist"}},
  };
  const Addition added = add_items(t.files, items);
  EXPECT_EQ(added.notes_added, 1);
  EXPECT_EQ(added.events_added, 1);
  // Already there are the milk, the bread given a second time and Christmas, whose comparison
  // ignores the parentheses. The alarm enters none of the counts and no alrm.dat is made for it.
  EXPECT_EQ(added.present, 3);
  EXPECT_TRUE(added.faults.empty());
  EXPECT_EQ(t.dir.read("notepad.dat"), crlf({"01-02-2027", "Buy milk", "*", "Deleted 01-02-2027", "Buy bread", "*",
                                             "01-02-2027", "Buy bread", "*"}));
  EXPECT_EQ(t.dir.read("almanac.dat"), crlf({"LMy almanac", "12-25Christmas", "02-29(Leap day)"}));
  EXPECT_FALSE(t.dir.exists("alrm.dat"));

  const Addition again = add_items(t.files, items);
  EXPECT_EQ(again.notes_added + again.events_added, 0);
  // Now both copies of the bread and the leap day are found too: five of the six items, with the
  // alarm again left out.
  EXPECT_EQ(again.present, 5);
}

TEST(AddItems, AFileThatCannotBeWrittenGetsNoneOfItsPart) {
  TestPlatform t;
  t.dir.write("notepad.dat", crlf({"01-02-2027", "Buy milk", "*"}));
  t.files.write_error = ENOSPC;
  const Addition added = add_items(t.files, std::vector{note("01-03-2027", {"a"}), event("12-25", "(b)")});
  EXPECT_EQ(added.notes_added + added.events_added, 0);
  // Notes and events go to separate files, so each file reports its own failure. The old
  // notepad.dat must survive unchanged, and almanac.dat must not be left behind empty.
  ASSERT_EQ(added.faults.size(), 2u);
  EXPECT_EQ(added.faults[0], "NOTEPAD.DAT could not be written (No space left on device); no note was added.");
  EXPECT_EQ(t.dir.read("notepad.dat"), crlf({"01-02-2027", "Buy milk", "*"}));
  EXPECT_FALSE(t.dir.exists("almanac.dat"));
}

TEST(RemoveItem, MarksOnlyThatNoteDeletedAndTakesOnlyThatEventsLine) {
  TestPlatform t;
  t.dir.write("notepad.dat", crlf({"01-02-2027", "Buy milk", "*", "01-02-2027", "Buy milk", "Call Ann", "*",
                                   "01-02-2027", "Buy milk", "*"}));
  t.dir.write("almanac.dat", crlf({"LMy almanac", "12-25(Christmas)", "12-25(Boxing eve)", "12-25(Christmas)"}));
  // Both identical blocks are marked, because the reader merges them into one item and a copy left
  // live would bring the note back. The longer note of the same day stays, as all lines must
  // match.
  EXPECT_EQ(remove_item(t.files, note("01-02-2027", {"Buy milk"}), "01-05-2027"), "");
  EXPECT_EQ(t.dir.read("notepad.dat"), crlf({"Deleted 01-05-2027", "Buy milk", "*", "01-02-2027", "Buy milk",
                                             "Call Ann", "*", "Deleted 01-05-2027", "Buy milk", "*"}));
  // Events have no deleted mark, so their lines are taken out, again every identical one. An empty
  // result means success.
  EXPECT_EQ(remove_item(t.files, event("12-25", "(Christmas)"), "01-05-2027"), "");
  EXPECT_EQ(t.dir.read("almanac.dat"), crlf({"LMy almanac", "12-25(Boxing eve)"}));
  EXPECT_EQ(read_data_items(t.files, false).items.size(), 2u);

  t.files.write_error = EACCES;
  EXPECT_EQ(remove_item(t.files, event("12-25", "(Boxing eve)"), "01-05-2027"),
            "ALMANAC.DAT could not be rewritten (Permission denied); nothing was changed.");
}

// What a calendar program reads: every line ends in CR LF and holds at most 75 octets, no fold cuts
// a character in two, and every component has its UID and DTSTAMP.
TEST(CalendarOfItems, IsWellFormedICalendar) {
  // Used twice in one line below, this makes 240 octets of UTF-8, far above the limit of 75, so
  // folds must fall among three-octet characters.
  const std::string long_line(40, '\xcd');  // box-drawing characters, three octets each in UTF-8
  const std::vector<Item> items = {
      note("01-02-2027", {"Buy milk, eggs; bread\\rolls", long_line + long_line, "caf\x82 \xe1"}),
      event("02-29", "(Leap day)"),
      {ItemKind::alarm, "12-24-2027", "07:30", {"Dentist"}},
  };
  // The second argument is the time stamp in Unix seconds: 1798848000 is midnight UTC on 2 January
  // 2027, the DTSTAMP expected below.
  const std::string text = calendar_of_items(items, 1798848000);
  ASSERT_TRUE(text.ends_with("END:VCALENDAR\r\n"));
  EXPECT_EQ(text.find('\n') - 1, text.find('\r'));
  std::string unfolded;
  int uids = 0, stamps = 0;
  for (const std::string& line : lines_of(text)) {
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_TRUE(valid_utf8(line)) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // Undoes the folding: a line that starts with a space continues the one before, less that
    // space. Other lines get "\n" in front, so the searches below can match a property from its
    // very start.
    if (line.starts_with(" ")) unfolded += line.substr(1);
    else unfolded += "\n" + line;
    uids += line.starts_with("UID:");
    stamps += line == "DTSTAMP:20270102T000000Z";
  }
  EXPECT_EQ(uids, 3);
  EXPECT_EQ(stamps, 3);
  // The yearly event starts in 2000, a leap year, so that 02-29 exists. A note's summary is its
  // first line alone, with comma, semicolon and backslash escaped, and an event's loses its
  // parentheses.
  for (const std::string_view expected :
       {"\nVERSION:2.0\n", "\nPRODID:-//almanac//almanac//EN\n", "\nDTSTART;VALUE=DATE:20270102\n",
        "\nSUMMARY:Buy milk\\, eggs\\; bread\\\\rolls\n",
        "\nDTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY\nSUMMARY:Leap day\n",
        "\nDTSTART:20271224T073035\nSUMMARY:Dentist\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:PT0S\n"})
    EXPECT_NE(unfolded.find(expected), std::string::npos) << expected << "\nin\n" << unfolded;
  // The DOS bytes 0x82 and 0xe1 must arrive as é and ß in UTF-8, and the break between two lines
  // of a note as a backslash and an n.
  EXPECT_NE(unfolded.find("\\ncaf\xc3\xa9 \xc3\x9f\n"), std::string::npos) << unfolded;
}

// Exactly, also where the mapping alone would change the text: the UID tells our own items.
TEST(CalendarOfItems, ReadsBackAsTheSameNotesAndEvents) {
  // Pairs that are easily confused must stay apart: no lines and one empty line, text with and
  // without parentheses, an empty first line and none. The dates reach both ends of the four-digit
  // years.
  const std::vector<Item> items = {
      note("01-02-2027", {"Buy milk, eggs; bread\\rolls", "", "caf\x82 \xe1 \xcd\xcd"}),
      note("01-02-2027", {"A second note on the same day"}),
      note("02-29-2028", {}),
      note("03-01-2027", {"", "The first line left empty"}),
      note("12-31-9999", {"The last day"}),
      note("01-01-0001", {"The first day"}),
      event("02-29", "(Leap day)"),
      event("12-25", "(Christmas; family, friends)"),
      event("07-04", ""),
      event("07-05", "Without parentheses"),
      note("03-02-2027", {"A line typed into the file by hand, longer than the notepad's 31"}),
      note("03-03-2027", {""}),
      // Blanks at either end of a text, which libical's reader drops.
      event("12-25", " (Christmas)"),
      event("07-04", " Independence Day"),
      event("01-06", "(Epiphany)  "),
      event("01-07", " "),
      note("03-04-2027", {" Indented first line", "last line ends in blanks  "}),
      note("03-05-2027", {"  "}),
  };
  const ItemsRead read = read_calendar(calendar_of_items(items, 1798848000));
  ASSERT_EQ(read.fault, "");
  std::vector<Item> back;
  for (const Conversion& c : read.conversions) {
    EXPECT_EQ(c.reason, "") << c.name;
    EXPECT_EQ(c.replaced, 0) << c.name;
    if (c.item) back.push_back(*c.item);
  }
  // Compares order as well as content. A conversion without an item is skipped above, so it shows
  // here as a shorter list.
  EXPECT_EQ(back, items);
}

}  // namespace
