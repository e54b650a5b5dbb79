/*
 * Checks how numbers and typed text are converted, then how the console prints and edits on a
 * screen of 25 rows and 80 columns. The text functions are tested by tables of input and expected
 * result. The console tests queue keys first, since an entry call reads them until ENTER, and then
 * compare the returned text, the cells of the screen, the cursor and the count of bells. The
 * screen and the key queue live in one TestPlatform per test, so later steps of a test build on
 * what earlier ones left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text.h"
#include "support/test_platform.h"

// The first column is a blank or the minus sign, no zero stands before the point, and 7
// significant digits are kept: 12345678 has 8, so it turns to 1.234568E+07. Small values stay
// plain while 7 decimals are enough, so .001 is plain and 1E-08 is not. Negative zero prints
// without its sign.
TEST(NumberText, ListFormat) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {5, " 5"},
      {0.5, " .5"},
      {-3, "-3"},
      {100, " 100"},
      {0, " 0"},
      {-0.0, " 0"},
      {24.9, " 24.9"},
      {365, " 365"},
      {-5, "-5"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {0.001, " .001"},
      {1e-8, " 1E-08"},
      {1.0 / 3, " .3333333"},
      {2.5e10, " 2.5E+10"},
      {-0.25, "-.25"},
      {15, " 15"},
      {9999999, " 9999999"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.x), c.text) << c.x;
}

// Single-precision results in list format: 7 significant digits, correctly rounded from the value
// the float holds, which often needs 8 or 9 digits to be written exactly.
TEST(NumberText, SinglePrecisionRoundsToSevenDigits) {
  // The largest float shows why the held value counts: it is about 3.40282347E+38, which rounds to
  // 3.402823, while rounding the literal 3.4028235 half up would give 3.402824.
  const struct {
    float x;
    const char* text;
  } cases[] = {
      {0.3333333f - 1.0f, "-.6666667"},  // -0.66666668653...
      {2.0f / 3.0f, " .6666667"},
      {1.0f / 7.0f, " .1428571"},
      {-2e30f / 3.0f, "-6.666667E+29"},
      {0.1f + 0.2f, " .3"},
      {100.0f / 3.0f, " 33.33333"},
      {16777216.0f, " 1.677722E+07"},
      {1234567.4f, " 1234567"},
      {123456.7f, " 123456.7"},
      {0.9999999f, " .9999999"},
      {1.9999999f, " 2"},
      {9999999.0f, " 9999999"},
      {2.7182818f, " 2.718282"},
      {3.1415927f, " 3.141593"},
      {0.0001234567f, " 1.234567E-04"},
      {0.000015f, " .000015"},
      {1e-7f, " .0000001"},
      {1.5e-8f, " 1.5E-08"},
      {6.02214e23f, " 6.02214E+23"},
      {-1.1f, "-1.1"},
      {3.4028235e38f, " 3.402823E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.x), c.text) << c.x;
}

// "almanac: " takes 9 columns: 71 are left for the message on its first line.
TEST(FittedMessage, WhatItIsAboutGoesOnALineOfItsOwnOnlyWhenTheLineWouldWrap) {
  // With 50 characters of reason and 2 for ": ", the first case fills 9 + 50 + 2 + 19 = 80 columns
  // and stays on one line. One more character, or a larger start column, replaces the separator by
  // a line break and two blanks.
  const std::string reason(50, 'r');
  const struct {
    std::string about;
    std::size_t used;
    std::string message;
  } cases[] = {
      {std::string(19, 'p'), 9, reason + ": " + std::string(19, 'p')},  // 80 columns
      {std::string(20, 'p'), 9, reason + "\n  " + std::string(20, 'p')},
      {std::string(20, 'p'), 8, reason + ": " + std::string(20, 'p')},
      {std::string(19, 'p'), 15, reason + "\n  " + std::string(19, 'p')},
  };
  for (const auto& c : cases) EXPECT_EQ(fitted_message(reason, ": ", c.about, c.used), c.message) << c.about.size();
  // Characters, not bytes: 19 characters of two bytes each still fit.
  std::string accented;
  // These 19 characters are 38 bytes; counted as bytes the line would come to 99 columns and
  // break.
  for (int i = 0; i < 19; ++i) accented += "\xc3\xa9";
  EXPECT_EQ(fitted_message(reason, ": ", accented, 9), reason + ": " + accented);
  EXPECT_EQ(fitted_message(reason, ": ", accented + "\xc3\xa9", 9), reason + "\n  " + accented + "\xc3\xa9");
}

// Reading stops at the first character that cannot continue the number and keeps the value so far,
// so a date gives its month and "&19" gives 1, as 9 is no octal digit. Blanks, tabs and line ends
// are skipped even between digits, D works as E, and a text without a number gives 0.
TEST(TextValue, Forms) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},     {" 1 2 ", 12},     {"-3.5", -3.5},     {"+7", 7},        {".5", 0.5},
      {"1e3", 1000},  {"2D2", 200},      {"1.5E-1", 0.15},   {"3e", 3},        {"&H1F", 31},
      {"&h10", 16},   {"&O17", 15},      {"&17", 15},        {"&19", 1},       {"abc", 0},
      {"", 0},        {"-", 0},          {"12-24-1993", 12}, {"1-15-1995", 1}, {"5-", 5},
      {"\t4\n2", 42}, {"9,555-0143", 9}, {"(555) 555", 0},   {"a", 0},         {"7", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_value(c.text), c.value) << '"' << c.text << '"';
}

// A half goes to the even neighbour: 37.5 gives 38 but 36.5 gives 36, where rounding half up would
// give 37.
TEST(Whole, RoundsTiesToEven) {
  EXPECT_EQ(whole(37.5), 38);
  EXPECT_EQ(whole(36.5), 36);
  EXPECT_EQ(whole(0.5), 0);
  EXPECT_EQ(whole(53.5), 54);
  EXPECT_EQ(whole(52.5), 52);
  EXPECT_EQ(whole(-1.5), -2);
  EXPECT_EQ(whole(2.4999), 2);
}

// Only the letters a to z change case: the shell's two commands and the sound setting are matched so.
TEST(SameLetters, IgnoresTheCaseOfAToZOnly) {
  EXPECT_TRUE(same_letters("COMMAND.com", "command.com"));
  EXPECT_TRUE(same_letters("Wav:", "wav:"));
  EXPECT_FALSE(same_letters("none ", "none"));
  // These two bytes differ by 0x20, just as A and a do, so folding case by that bit alone would
  // wrongly match them.
  EXPECT_FALSE(same_letters("\x80", "\xA0"));
  EXPECT_FALSE(same_letters("del notepad.da", "del notepad.dat"));
}

// A comma is refused unless it stands in quotes. The closing quote may be missing, but after one
// that is there only blanks may follow.
TEST(ItemEntry, ParsesOneItem) {
  const struct {
    const char* line;
    bool ok;
    const char* item;
  } cases[] = {
      {"hello", true, "hello"}, {"  padded  ", true, "padded"}, {"", true, ""},
      {"a,b", false, ""},       {"\"a,b\"", true, "a,b"},       {"\"open", true, "open"},
      {"\"x\"  ", true, "x"},   {"\"x\" y", false, ""},         {",", false, ""},
  };
  for (const auto& c : cases) {
    const ItemParse p = parse_item(c.line);
    EXPECT_EQ(p.ok, c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(p.item, c.item) << c.line;
    }
  }
  // The whole text must be a number here, unlike in text_value, which would read 1 from "1-2". An
  // empty entry passes, which is how ENTER alone can answer a number prompt.
  for (const char* number : {"", "12", " 1.5 ", "-1", "&HFF", "1e5", "."})
    EXPECT_TRUE(item_is_number(number)) << number;
  for (const char* other : {"a", "5a", "1-2", "&H", "&8", "+"}) EXPECT_FALSE(item_is_number(other)) << other;
}

TEST(Console, PrintWrapsAndLinesEnd) {
  TestPlatform t;
  Console& c = t.console;
  c.colour(14, 1);
  c.clear();
  c.locate(3, 78);
  // Columns 78 to 80 take "abc"; "de" goes on at column 1 of the next row, which leaves the cursor
  // at column 3.
  c.print("abcde");
  EXPECT_EQ(t.row(3, 78, 80), "abc");
  EXPECT_EQ(t.row(4, 1, 2), "de");
  EXPECT_EQ(c.row(), 4);
  EXPECT_EQ(c.column(), 3);
  // A line that ends exactly at column 80 moves to the next row once, not twice.
  c.locate(6, 71);
  c.print_line("0123456789");
  EXPECT_EQ(c.row(), 7);
  EXPECT_EQ(c.column(), 1);
  c.print_line("x");
  EXPECT_EQ(c.row(), 8);
  // The bottom row never scrolls.
  c.locate(25, 1);
  c.print_line("bottom");
  EXPECT_EQ(c.row(), 25);
  EXPECT_EQ(t.row(25, 1, 6), "bottom");
}

TEST(Console, ColoursBlinkAndClear) {
  TestPlatform t;
  Console& c = t.console;
  c.colour(15, 4);
  c.clear();
  EXPECT_EQ(t.cell(25, 80).bg, 4);
  // Foreground 30 is 14 + 16: the 16 asks for blinking and the rest is the colour. The background
  // 12 is stored unchanged.
  c.colour(30, 12);
  c.print("M");
  const Cell m = t.cell(1, 1);
  EXPECT_EQ(m.ch, 'M');
  EXPECT_EQ(m.fg, 14);
  EXPECT_EQ(m.bg, 12);
  EXPECT_TRUE(m.blink);
  c.colour(0, 0, 0);
  c.print("n");
  EXPECT_FALSE(t.cell(1, 2).blink);
}

TEST(Console, NumbersTabAndUsing) {
  TestPlatform t;
  Console& c = t.console;
  c.clear();
  c.print_number(0.5);
  c.print_number_line(-3);
  // A number is followed by a blank: " .5", a blank, "-3" and a blank make the 7 columns.
  EXPECT_EQ(t.row(1, 1, 7), " .5 -3 ");
  EXPECT_EQ(c.row(), 2);
  c.print_using_2d(7);
  c.print_using_2d(31);
  // Each number takes 5 columns: two blanks, two places aligned to the right and one blank.
  EXPECT_EQ(t.row(2, 1, 10), "   7   31 ");
  c.tab(20);
  EXPECT_EQ(c.column(), 20);
  c.tab(5);  // already past: next row first
  EXPECT_EQ(c.row(), 3);
  EXPECT_EQ(c.column(), 5);
}

TEST(Console, InputLineKeepsEverythingAndEdits) {
  TestPlatform t;
  // The two backspaces take the x and the closing quote, then y is added. Unlike input_text,
  // input_line returns commas and quotes as typed.
  t.keys.type("a, \"b\"x\b\by\r");
  t.console.locate(5, 10);
  EXPECT_EQ(t.console.input_line("> "), "a, \"by");
  EXPECT_EQ(t.row(5, 10, 17), "> a, \"by");
  EXPECT_EQ(t.console.row(), 6);
  EXPECT_EQ(t.console.column(), 1);
}

TEST(Console, InputTextRedoesOnComma) {
  TestPlatform t;
  // The comma makes the first entry invalid, so the prompt is written again two rows down. The
  // second entry loses its outer blanks.
  t.keys.type("1,2\r  ok  \r");
  t.console.locate(10, 1);
  EXPECT_EQ(t.console.input_text("Name"), "ok");
  EXPECT_EQ(t.row(10, 1, 9), "Name? 1,2");
  EXPECT_EQ(t.row(11, 1, 15), "Redo from start");
  EXPECT_EQ(t.row(12, 1, 6), "Name? ");
}

TEST(Console, InputNumberAsksUntilANumber) {
  TestPlatform t;
  // "x" is refused and asked again; the bare ENTER that follows is accepted as 0.
  t.keys.type("x\r\r");
  EXPECT_EQ(t.console.input_number(""), 0);
  t.keys.type("02\r");
  EXPECT_EQ(t.console.input_number(""), 2);
  EXPECT_EQ(t.find("Redo from start").first, 2);
}

TEST(Console, ExtendedKeysAreNotTyped) {
  TestPlatform t;
  t.keys.press(keys::up);
  t.keys.press(keys::function_key(1));
  t.keys.type("z\r");
  EXPECT_EQ(t.console.input_line(""), "z");
}

namespace {
// A row of "=" in 4 on 2, as a frame or a box under an entry field, and the colours of entry after it.
void fill_row(Console& c, int row) {
  // Leaving other colours set than those of the row lets a test tell a typed cell from one that
  // was given back.
  c.colour(4, 2);
  c.locate(row, 1);
  c.print(std::string(80, '='));
  c.colour(14, 1);
}

// Compared as a whole cell, so a character restored in the wrong colours fails too.
constexpr Cell frame_cell{'=', 4, 2, false};
}  // namespace

TEST(Console, LineEditingKeysWorkOnTheScreenAndGiveBackWhatTheTextCovered) {
  TestPlatform t;
  fill_row(t.console, 5);
  t.keys.type("abcdef");
  // Three steps left put the cursor after "abc"; BACKSPACE takes the c and Delete the d, leaving
  // "abef" with the cursor after "ab". The prompt fills columns 10 and 11, so that is column 14.
  // The text shrank by two, so columns 16 and 17 must show the frame again.
  for (const std::string& key : {keys::left, keys::left, keys::left, keys::backspace, keys::del}) t.keys.press(key);
  t.keys.type("\r");
  t.console.locate(5, 10);
  EXPECT_EQ(t.console.input_line("> "), "abef");
  EXPECT_EQ(t.row(5, 10, 17), "> abef==");
  EXPECT_EQ(t.cell(5, 15), (Cell{'f', 14, 1, false}));
  EXPECT_EQ(t.cell(5, 16), frame_cell);
  EXPECT_EQ(t.cell(5, 17), frame_cell);
  // The cursor was shown where the editing left it: after "ab".
  EXPECT_TRUE(t.display.cursor_visible);
  EXPECT_EQ(t.display.cursor_row, 5);
  EXPECT_EQ(t.display.cursor_col, 14);
  EXPECT_EQ(t.console.row(), 6);
}

TEST(Console, EscClearsALineThatRanOntoTheNextRow) {
  TestPlatform t;
  fill_row(t.console, 7);
  fill_row(t.console, 8);
  // From column 70 the row holds 11 characters, so 4 run onto row 8. ESC has to restore both rows,
  // not just the one with the cursor.
  t.keys.type(std::string(15, 'x'));
  t.keys.press(keys::escape);
  t.keys.type("ok\r");
  t.console.locate(7, 70);
  EXPECT_EQ(t.console.input_line(""), "ok");
  EXPECT_EQ(t.row(7, 70, 80), "ok=========");
  EXPECT_EQ(t.row(8, 1, 10), "==========");
  EXPECT_EQ(t.cell(8, 1), frame_cell);
}

TEST(Console, ACharacterThatCannotBeStoredOrDoesNotFitRingsTheBell) {
  TestPlatform t;
  t.keys.type("a");
  t.keys.press(keys::unstorable);
  t.keys.type("b\r");
  EXPECT_EQ(t.console.input_line(""), "ab");
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 1);
  // The length is given because the text holds a zero byte, at which a plain literal would end.
  t.keys.press(keys::paste(std::string("c\0d", 3)));
  t.keys.type("\r");
  EXPECT_EQ(t.console.input_line(""), "cd");
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 2) << "pasted, too";
  // A line holds at most 255 characters, so the last two ring and the count goes from 2 to 4.
  t.keys.type(std::string(257, 'y'));
  t.keys.type("\r");
  EXPECT_EQ(t.console.input_line(""), std::string(255, 'y'));
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 4);
  // At the foot of the screen the field ends where the screen does, the cursor's cell kept.
  t.console.locate(25, 75);
  // "? " takes columns 75 and 76, leaving 77 to 80. With one cell kept for the cursor, 3
  // characters fit and the other 4 ring, so the count goes from 4 to 8.
  t.keys.type("1234567\r");
  EXPECT_EQ(t.console.input_text(""), "123");
  EXPECT_EQ(t.sound_output.count(SoundEvent::Kind::bell), 8);
}

TEST(Console, AnEntryAskedAgainOnItsRowStartsFromAnEmptyField) {
  TestPlatform t;
  fill_row(t.console, 9);
  t.keys.type("a line too long for its box\rshort\r");
  t.console.locate(9, 24);
  EXPECT_EQ(t.console.input_line(">"), "a line too long for its box");
  // ENTER had moved the cursor to the next row. Erasing brings it back to just after the prompt,
  // which stays, and restores the 27 cells the text had covered.
  t.console.erase_entry();
  EXPECT_EQ(t.console.row(), 9);
  EXPECT_EQ(t.console.column(), 25);
  EXPECT_EQ(t.row(9, 24, 60), ">" + std::string(36, '='));
  t.console.locate(9, 24);
  EXPECT_EQ(t.console.input_line(">"), "short");
  EXPECT_EQ(t.row(9, 24, 60), ">short" + std::string(31, '='));
}

TEST(Console, APasteTypesItsCharactersIntoTheLineBeingEdited) {
  struct Case {
    const char* what;
    std::string pasted;
    std::string typed_after;
    std::string line;
  };
  // A paste arrives as one key but is edited like typed characters: two backspaces after "abc"
  // leave "a". The zero byte stands for the character that cannot be stored.
  const Case cases[] = {
      {"a paste, then typing and ENTER", "Hello", "!\r", "Hello!"},
      {"typing edits a pasted text", "abc", "\b\bX\r", "aX"},
      {"a character outside code page 437 types nothing", std::string("a\0b", 3), "\r", "ab"},
      {"commas and quotes are kept", "1, \"2\"", "\r", "1, \"2\""},
  };
  for (const Case& c : cases) {
    TestPlatform t;
    t.keys.press(keys::paste(c.pasted));
    t.keys.type(c.typed_after);
    t.console.locate(4, 3);
    EXPECT_EQ(t.console.input_line(">"), c.line) << c.what;
    EXPECT_EQ(t.row(4, 3, 3 + static_cast<int>(c.line.size())), ">" + c.line) << c.what;
  }
}

TEST(Console, OutsideALineAPasteIsOneKeyOfNoCode) {
  TestPlatform t;
  // Each paste counts as a single key, so neither its digits nor its ENTER can act as an answer
  // where one key is awaited, and the third read finds nothing.
  t.keys.press(keys::paste("5\r"));
  t.keys.press(keys::paste("abc"));
  EXPECT_EQ(t.console.wait_for_key(), keys::other);
  EXPECT_EQ(t.console.poll_key(), keys::other);
  EXPECT_EQ(t.console.poll_key(), "");
}
