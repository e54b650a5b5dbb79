#include "exchange/calendar_text.h"

#include "platform/cp437.h"
#include "startup/today_report.h"

namespace {
// The character a UTF-8 sequence of `length` bytes holds, or -1 when it is no proper one.
long decode_utf8(std::string_view bytes, std::size_t length) {
  if (length == 0 || length > bytes.size()) return -1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (length == 1) return lead;
  long ch = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return -1;
    ch = ch << 6 | (next & 0x3f);
  }
  static constexpr long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < smallest[length] || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return -1;
  return ch;
}

// Bytes 0x80 to 0x9F of code page 1252; the rest of its upper half is Latin-1, the character of the
// same number.
constexpr char32_t windows_1252_c1[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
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

Cp437Text utf8_to_cp437_line(std::string_view utf8) {
  Cp437Text out;
  out.text.reserve(utf8.size());
  while (!utf8.empty()) {
    std::size_t length = utf8_length(static_cast<unsigned char>(utf8[0]));
    const long ch = decode_utf8(utf8, length);
    if (ch < 0) length = 1;
    utf8.remove_prefix(length);
    if (ch == '\t') {
      out.text += ' ';
      continue;
    }
    // The code page's glyphs for the control bytes (an arrow for byte 26) stay out of the data files:
    // byte 26 would end the file for every reader.
    const int code = ch < 0x20 || ch == 0x7f ? -1 : unicode_to_cp437(static_cast<char32_t>(ch));
    if (code >= 0 && (code < 0x20 || code == 0x7f)) {
      out.text += '?';
      ++out.replaced;
      continue;
    }
    if (code < 0) {
      out.text += '?';
      ++out.replaced;
    } else {
      out.text += static_cast<char>(code);
    }
  }
  return out;
}

std::vector<std::string> note_lines_of(std::string_view utf8, int& replaced) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = utf8.find_first_of("\r\n");
    Cp437Text line = utf8_to_cp437_line(utf8.substr(0, end));
    replaced += line.replaced;
    for (std::string& piece : break_at_words(line.text, note_width))
      lines.push_back(piece == "*" ? "(*)" : std::move(piece));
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
