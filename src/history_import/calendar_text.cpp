/*
 * Turns the free text of a calendar entry into what a history line can hold: code page 437 bytes,
 * a year of its own, a birth mark and a limited width. The conversion belongs first, because the
 * width is counted in bytes and a cut could otherwise split a UTF-8 sequence. Taking the year out
 * before fitting leaves more of the width to the words.
 */
#include "history_import/calendar_text.h"

#include <cctype>
#include <optional>

#include "history_import/import_words.h"
#include "platform/cp437.h"

namespace {

char code_page_437_of(char32_t c) {
  if (c < 0x80) return c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
  switch (c) {
    case 0x2018:
    case 0x2019: return '\'';
    case 0x201C:
    case 0x201D: return '"';
    case 0x2013:
    case 0x2014: return '-';
    default: break;
  }
  const int code = unicode_to_cp437(c);
  return code < 0 ? '?' : static_cast<char>(code);
}

// One code point from the front of the text; a byte that starts no valid sequence is taken alone
// and gives a character that no table holds.
char32_t next_code_point(std::string_view& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const std::size_t length = utf8_length(lead);
  bool valid = length > 0 && length <= text.size();
  // A continuation byte has 10 as its top two bits, so shifting it right by six must give 2.
  for (std::size_t i = 1; valid && i < length; ++i) valid = (byte(i) >> 6) == 2;
  if (!valid) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  // The mask strips the length marker: for 0xC3 0xA9 it is 0x1F, which leaves 3, and (3 << 6) |
  // 0x29 gives 0xE9, the letter "é".
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  text.remove_prefix(length);
  return c;
}

bool is_year_end(std::string_view rest) {
  return rest.empty() || rest[0] == ',' || rest[0] == ';' || rest[0] == '.' || rest.starts_with(" (");
}

// Needs at most four digits, or the unsigned subtraction wraps; both callers let through only
// three or four. "987" gives " 987".
std::string padded_year(std::string_view digits) { return std::string(4 - digits.size(), ' ') + std::string(digits); }

std::string without_trailing_separators(std::string text) {
  while (!text.empty() && (text.back() == ',' || text.back() == ';' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<YearAndText> year_in_parentheses(std::string_view text) {
  if (!text.ends_with(')')) return std::nullopt;
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos || open == 0 || text[open - 1] != ' ') return std::nullopt;
  // Leaves out both parentheses: in "Fire (1966)" the size is 11 and open is 5, so four characters
  // from index 6 are taken.
  const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  if (!all_digits(digits) || digits.size() < 3 || digits.size() > 4) return std::nullopt;
  return YearAndText{padded_year(digits), without_trailing_separators(std::string(text.substr(0, open)))};
}

std::optional<YearAndText> year_after_comma(std::string_view text) {
  for (std::size_t at = text.find(", "); at != std::string_view::npos; at = text.find(", ", at + 1)) {
    // Reads up to five digits although four is the limit, so ", 19590" is seen to be too long
    // instead of passing as 1959.
    std::size_t end = at + 2;
    while (end < text.size() && end - at - 2 < 5 && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view digits = text.substr(at + 2, end - at - 2);
    if (digits.size() < 3 || digits.size() > 4 || digits[0] == '0' || !is_year_end(text.substr(end))) continue;
    return YearAndText{padded_year(digits),
                       without_trailing_separators(std::string(text.substr(0, at)) + std::string(text.substr(end)))};
  }
  return std::nullopt;
}

bool is_word_character(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Only the text is lowered, so word must come in lower case. "Reborn" fails the test at its start,
// "born," passes both.
bool has_word(std::string_view text, std::string_view word) {
  const std::string low = lower(text);
  for (std::size_t at = low.find(word); at != std::string::npos; at = low.find(word, at + 1)) {
    const bool starts = at == 0 || !is_word_character(low[at - 1]);
    const std::size_t end = at + word.size();
    if (starts && (end == low.size() || !is_word_character(low[end]))) return true;
  }
  return false;
}

}  // namespace

YearAndText split_year(std::string_view text) {
  if (auto found = year_in_parentheses(text)) return *found;
  if (auto found = year_after_comma(text)) return *found;
  return {"    ", std::string(text)};
}

bool is_birth(std::string_view text) { return has_word(text, "born") || has_word(text, "birthday"); }

std::string fit_text(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  // Searches one byte past the width, so a word that ends exactly at the width is kept.
  std::size_t cut = text.substr(0, width + 1).rfind(' ');
  if (cut == std::string_view::npos || cut == 0) cut = width;
  std::string_view kept = text.substr(0, cut);
  // A remark in parentheses that does not fit goes whole rather than leaving "(1st Sunday of".
  const std::size_t open = kept.rfind('(');
  if (open != std::string_view::npos && open > 0 &&
      (kept.rfind(')') == std::string_view::npos || kept.rfind(')') < open))
    kept = kept.substr(0, open);
  return without_trailing_separators(std::string(kept));
}

std::string to_code_page_437(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const char c = code_page_437_of(next_code_point(utf8));
    // Folding happens while the text is built, so at most one blank can be left at its end.
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
