#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Pure text: how numbers read and print, parts of texts, and the one item of a typed entry line.
// Nothing here touches the screen or the keyboard.

// List format of a single-precision number without the trailing blank: " 5", " .5", "-3", " 1E+08".
std::string number_text(double x);
// The number at the start of a text (blanks ignored anywhere, sign, point, E or D exponent,
// &H hexadecimal, &O or & followed by a digit octal); 0 when it starts with no number.
double text_value(std::string_view text);
// The characters of a text from a position counted from 1, cut short at its end instead of failing:
// text_part("12-24-1993", 1, 2) is "12".
std::string_view text_part(std::string_view text, std::size_t from, std::size_t count);
// Whole-number conversion of a real: nearest, ties to even (37.5 -> 38, 36.5 -> 36).
int whole(double x);
// Upper case of the letters a to z; every other byte stays as it is, whatever the locale.
char upper_case(char c);
std::string upper_case(std::string_view text);
// Equal but for the case of the letters a to z.
bool same_letters(std::string_view a, std::string_view b);
// What an error message quotes of an input, in UTF-8 for standard error: the text itself, or its first
// 60 bytes (never half a UTF-8 character) followed by "…", so that a huge input cannot flood the message.
std::string excerpt(std::string_view input);

// A message for an 80-column terminal, after the `used` columns of what comes before it on its line
// ("almanac: "): the reason and what it is about (a path, a URL, a value) joined by `joiner` when the
// line fits, else what it is about on a line of its own, indented by two blanks, so that the first
// line alone still gives the whole reason. Columns are UTF-8 characters.
std::string fitted_message(std::string_view reason, std::string_view joiner, std::string_view about, std::size_t used);

// Item entry: the one item of a typed line, or nothing when the line holds more than one.
// Leading blanks skipped; a quoted item runs to its closing quote; else to the first comma,
// trailing blanks removed.
struct ItemParse {
  bool ok;
  std::string item;
};
ItemParse parse_item(std::string_view line);
// Whether an item reads as a number for numeric item entry (the empty item does, as 0).
bool item_is_number(std::string_view item);
