#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The history screen prints a text from column 12 of an 80-column row.
inline constexpr std::size_t history_text_width = 69;

// A year set off by a comma (", 1959", followed by the end of the text, ",", ";", "." or " (")
// or a year in parentheses at the end ("(1966)") is taken out of the text; three-digit years are
// padded with a blank in front. Other numbers, uncertain years ("1757?") and years BC stay in the
// text, and the year is then four blanks.
struct YearAndText {
  std::string year;
  std::string text;
};
YearAndText split_year(std::string_view text);

// The word "born" or "birthday" marks a birth; the birthday file also holds deaths.
bool is_birth(std::string_view text);

// At most width bytes, cut after the last whole word that fits, and before a parenthesis that
// the cut leaves open.
std::string fit_text(std::string_view text, std::size_t width = history_text_width);

// UTF-8 to the code page 437 bytes the clock shows; characters it lacks become "?". Tabs and runs
// of blanks become one blank, and the ends are trimmed.
std::string to_code_page_437(std::string_view utf8);
