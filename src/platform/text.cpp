#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

ItemParse parse_item(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    std::string item(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    // A quote that is not closed takes the rest of the line, trailing blanks included.
    if (close == std::string_view::npos) return {true, item};
    // Only blanks may follow the closing quote; anything else refuses the line.
    for (std::size_t j = close + 1; j < line.size(); ++j)
      if (line[j] != ' ') return {false, {}};
    return {true, item};
  }
  std::string_view rest = line.substr(i);
  // A comma outside quotes means more than one item, so the whole line is refused rather than cut
  // at the comma.
  if (rest.find(',') != std::string_view::npos) return {false, {}};
  while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
  return {true, std::string(rest)};
}

namespace {
// Reads a decimal number (sign, digits, point, E or D exponent) from text that has no blanks.
// Returns the number of characters used; 0 when there is no number.
std::size_t scan_decimal(std::string_view s, double& value) {
  std::size_t i = 0;
  std::string normal;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) normal.push_back(s[i++]);
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) normal.push_back(s[i++]), ++digits;
  if (i < s.size() && s[i] == '.') {
    normal.push_back(s[i++]);
    while (i < s.size() && is_digit(s[i])) normal.push_back(s[i++]), ++digits;
  }
  if (digits == 0) {
    value = 0;
    return 0;
  }
  // The exponent is rebuilt with "e" because strtod does not know D. It counts only if a digit
  // follows: "1E+" gives 1 and uses one character, which makes item_is_number reject it.
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
    const std::size_t first_digit = j;
    while (j < s.size() && is_digit(s[j])) exponent.push_back(s[j++]);
    if (j > first_digit) {
      normal += exponent;
      i = j;
    }
  }
  value = std::strtod(normal.c_str(), nullptr);
  return i;
}

// Stops at the first character that is not a digit of the radix, so "19" in octal gives 1, and
// text without a valid digit gives 0.
double scan_radix(std::string_view s, int radix) {
  double value = 0;
  for (char c : s) {
    int d;
    if (is_digit(c)) d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    if (d >= radix) break;
    value = value * radix + d;
  }
  return value;
}

std::string without_blanks(std::string_view text) {
  std::string s;
  for (char c : text)
    if (!is_blank(c)) s.push_back(c);
  return s;
}
}  // namespace

double text_value(std::string_view text) {
  // Blanks go first, even between digits, so "1 2" reads as 12.
  const std::string s = without_blanks(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return scan_radix(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return scan_radix(std::string_view(s).substr(2), 8);
    if (is_digit(s[1])) return scan_radix(std::string_view(s).substr(1), 8);
  }
  double value = 0;
  scan_decimal(s, value);
  return value;
}

bool item_is_number(std::string_view item) {
  const std::string s = without_blanks(item);
  // Accepted here because scan_decimal finds no digits in a lone point and would report no number;
  // text_value reads both as 0.
  if (s.empty() || s == ".") return true;
  if (s.size() >= 2 && s[0] == '&') {
    const bool hex = s[1] == 'H' || s[1] == 'h';
    // The prefix is two characters for &H and &O and one for a bare &, so "&17" is checked from
    // the 1. A prefix with nothing after it is no number.
    const std::size_t from = (hex || s[1] == 'O' || s[1] == 'o') ? 2 : 1;
    if (from >= s.size()) return false;
    for (std::size_t i = from; i < s.size(); ++i) {
      const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : (s[i] >= '0' && s[i] <= '7');
      if (!ok) return false;
    }
    return true;
  }
  double value = 0;
  return scan_decimal(s, value) == s.size();
}

std::string_view text_part(std::string_view text, std::size_t from, std::size_t count) {
  // Position 0 must be turned away before the subtraction, which would wrap round in an unsigned
  // type.
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

int whole(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  // Limits are applied before the cast, since converting an out-of-range double to int is
  // undefined.
  if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

std::string number_text(double x) {
  // Narrowing comes first, so the sign and the zero test see the value that is printed: a negative
  // number too small for a float prints as " 0".
  const float f = static_cast<float>(x);
  const std::string sign = std::signbit(f) && f != 0 ? "-" : " ";
  const float a = std::fabs(f);
  if (a == 0) return " 0";
  if (std::isnan(a)) return sign + "NaN";
  if (std::isinf(a)) return sign + "Inf";
  // Whole numbers of up to 7 digits, the common case (days, counts, dates), are their digits.
  if (a < 1e7f && a == std::floor(a)) return sign + std::to_string(static_cast<long>(a));
  // The fewest significant digits, up to 7, that read back as the same single-precision value.
  char buf[32];
  int precision = 1;
  // If no shorter form reads back as the same float, the loop ends with precision at 7 and that
  // rounding is used.
  for (; precision < 7; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(a));
    if (std::strtof(buf, nullptr) == a) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(a));
  std::string mantissa(buf, std::string_view(buf).find('e'));
  // atoi needs a terminated string; this view runs to the end of buf, so its data ends at the
  // terminator snprintf wrote.
  const int exponent = std::atoi(std::string_view(buf).substr(mantissa.size() + 1).data());
  std::string digits;
  for (char c : mantissa)
    if (is_digit(c)) digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  std::string out;
  if (exponent >= 0 && exponent < 7) {
    // 37.5 has digits 375 and exponent 1, giving "37.5". A fraction lost in rounding leaves no
    // point: 1234567.75 prints as 1234568.
    if (count <= exponent + 1) out = digits + std::string(exponent + 1 - count, '0');
    else out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  } else if (exponent < 0 && (-exponent - 1) + count <= 7) {
    // Leading zeros count towards the 7 places: 0.05 gives ".05", but 0.0001234567 would need 10
    // and takes the E form.
    out = "." + std::string(-exponent - 1, '0') + digits;
  } else {
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + e;
  }
  return sign + out;
}

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = upper_case(c);
  return s;
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper_case(x) == upper_case(y); });
}

namespace {
std::size_t columns_of(std::string_view utf8) {
  std::size_t columns = 0;
  for (const char byte : utf8) columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return columns;
}
}  // namespace

std::string fitted_message(std::string_view reason, std::string_view joiner, std::string_view about, std::size_t used) {
  constexpr std::size_t terminal_columns = 80;
  const bool fits = used + columns_of(reason) + columns_of(joiner) + columns_of(about) <= terminal_columns;
  return std::string(reason) + (fits ? std::string(joiner) : "\n  ") + std::string(about);
}

std::string excerpt(std::string_view input) {
  constexpr std::size_t most = 60;
  if (input.size() <= most) return std::string(input);
  std::size_t cut = most;
  while (cut > 0 && (static_cast<unsigned char>(input[cut]) & 0xC0) == 0x80) --cut;
  return std::string(input.substr(0, cut)) + "\u2026";
}
