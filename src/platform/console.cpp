#include "platform/console.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {
constexpr std::size_t max_entry_length = 255;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Console::Console(Display& display, Keyboard& keyboard) : display_(display), keyboard_(keyboard) {}

void Console::clear() {
  grid_.fill(Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), false});
  row_ = 1;
  col_ = 1;
}

void Console::locate(int row, int col) {
  row_ = std::clamp(row, 1, screen_rows);
  col_ = std::clamp(col, 1, screen_columns);
}

void Console::colour(int fg, int bg) {
  blink_ = fg >= 16;
  fg_ = ((fg % 16) + 16) % 16;
  bg_ = ((bg % 16) + 16) % 16;
}

void Console::colour(int fg, int bg, int /*border*/) { colour(fg, bg); }

void Console::put(unsigned char ch) {
  grid_.at(row_, col_) = Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
  just_wrapped_ = ++col_ > screen_columns;
  if (just_wrapped_) new_line();
}

// The bottom row never scrolls the screen: output there stays on the last row.
void Console::new_line() {
  col_ = 1;
  if (row_ < screen_rows) ++row_;
}

void Console::print(std::string_view text) {
  for (char c : text) put(static_cast<unsigned char>(c));
}

void Console::print_line(std::string_view text) {
  print(text);
  // A text that ended exactly at column 80 has already wrapped; the line end adds no second row.
  if (text.empty() || !just_wrapped_) new_line();
}

void Console::print_number(double x) { print(number_text(x) + " "); }

void Console::print_number_line(double x) {
  print_number(x);
  new_line();
}

void Console::print_using_2d(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "  %2d ", n);
  print(buf);
}

void Console::tab(int col) {
  col = std::clamp(col, 1, screen_columns);
  if (col_ > col) new_line();
  col_ = col;
}

std::string Console::poll_key() { return keyboard_.poll_key(); }

std::string Console::wait_for_key() {
  for (;;) {
    present();
    keyboard_.wait_for_key(-1);
    std::string key = keyboard_.poll_key();
    if (!key.empty()) return key;
  }
}

void Console::present() { display_.present(grid_, row_, col_, false); }

std::string Console::edit_line() {
  std::string line;
  for (;;) {
    display_.present(grid_, row_, col_, true);
    keyboard_.wait_for_key(-1);
    const std::string key = keyboard_.poll_key();
    if (key.empty()) continue;
    if (key == keys::enter) return line;
    if (key == keys::backspace) {
      if (line.empty()) continue;
      line.pop_back();
      if (col_ > 1) {
        --col_;
      } else if (row_ > 1) {
        --row_;
        col_ = screen_columns;
      }
      grid_.at(row_, col_) = Cell{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_), blink_};
      continue;
    }
    const auto c = static_cast<unsigned char>(key[0]);
    if (key.size() != 1 || c < 32 || c == 127 || line.size() >= max_entry_length) continue;
    line.push_back(key[0]);
    put(c);
  }
}

std::string Console::input_line(std::string_view prompt) {
  print(prompt);
  std::string line = edit_line();
  new_line();
  return line;
}

// Item entry asks again, after "Redo from start", until the line holds one acceptable item.
std::string Console::input_item(std::string_view prompt, bool number) {
  for (;;) {
    print(prompt);
    print("? ");
    const std::string line = edit_line();
    new_line();
    ItemParse parsed = parse_item(line);
    if (parsed.ok && (!number || item_is_number(parsed.item))) return parsed.item;
    print_line("Redo from start");
  }
}

std::string Console::input_text(std::string_view prompt) { return input_item(prompt, false); }

double Console::input_number(std::string_view prompt) { return text_value(input_item(prompt, true)); }

void print_lines_at(Console& console, std::initializer_list<PlacedText> texts) {
  for (const PlacedText& t : texts) console.print_line_at(t.row, t.col, t.text);
}

ItemParse parse_item(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    std::string item(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    if (close == std::string_view::npos) return {true, item};
    for (std::size_t j = close + 1; j < line.size(); ++j)
      if (line[j] != ' ') return {false, {}};
    return {true, item};
  }
  std::string_view rest = line.substr(i);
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
  if (s.empty() || s == ".") return true;
  if (s.size() >= 2 && s[0] == '&') {
    const bool hex = s[1] == 'H' || s[1] == 'h';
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
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

std::string upper_case(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int whole(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  if (r >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (r <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

std::string number_text(double x) {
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
  for (; precision < 7; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(a));
    if (std::strtof(buf, nullptr) == a) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(a));
  std::string mantissa(buf, std::string_view(buf).find('e'));
  const int exponent = std::atoi(std::string_view(buf).substr(mantissa.size() + 1).data());
  std::string digits;
  for (char c : mantissa)
    if (is_digit(c)) digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());
  std::string out;
  if (exponent >= 0 && exponent < 7) {
    if (count <= exponent + 1) out = digits + std::string(exponent + 1 - count, '0');
    else out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  } else if (exponent < 0 && (-exponent - 1) + count <= 7) {
    out = "." + std::string(-exponent - 1, '0') + digits;
  } else {
    char e[8];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + e;
  }
  return sign + out;
}
