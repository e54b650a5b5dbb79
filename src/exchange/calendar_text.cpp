#include "exchange/calendar_text.h"

#include "startup/today_report.h"

namespace {
// Bytes 0x80 to 0x9F of code page 1252; the rest of its upper half is Latin-1, the character of the
// same number.
constexpr char32_t windows_1252_c1[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// A note line in the form of a date line, "01-14-2027", would be read as the start of a block of that
// day: the clock would show the lines after it on that day, and deleting that day's notes would change it.
bool looks_like_date_line(std::string_view line) {
  if (line.size() != 10 || line[2] != '-' || line[5] != '-') return false;
  for (const std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9})
    if (line[at] < '0' || line[at] > '9') return false;
  return true;
}

std::string kept_in_block(std::string line) {
  if (line == "*" || looks_like_date_line(line)) return "(" + line + ")";
  return line;
}
}  // namespace

std::string windows_1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) out += byte;
    else out += bmp_char_utf8(code < 0xA0 ? windows_1252_c1[code - 0x80] : code);
  }
  return out;
}

std::vector<std::string> note_lines_of(std::string_view utf8, int& replaced) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = utf8.find_first_of("\r\n");
    Cp437Text line = utf8_to_cp437_line(utf8.substr(0, end));
    replaced += line.replaced;
    for (std::string& piece : break_at_words(line.text, note_width)) lines.push_back(kept_in_block(std::move(piece)));
    if (end == std::string_view::npos) break;
    utf8.remove_prefix(end + (utf8.substr(end, 2) == "\r\n" ? 2 : 1));
  }
  return lines;
}

std::string event_text_of(std::string_view summary) {
  if (summary.empty()) return "";
  if (summary.size() >= 2 && summary.front() == '(' && summary.back() == ')') return std::string(summary);
  return "(" + std::string(summary) + ")";
}

std::string summary_of_event(std::string_view event_text) {
  if (event_text.size() >= 2 && event_text.front() == '(' && event_text.back() == ')')
    return std::string(event_text.substr(1, event_text.size() - 2));
  return std::string(event_text);
}
