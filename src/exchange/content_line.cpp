/*
 * Turns raw iCalendar or vCard text into logical lines and each line into name, parameters and
 * value. read_calendar strips the byte order mark first, then text_ends passes the text to
 * unfolded_lines and each resulting string to content_line. Values stay undecoded throughout.
 */
#include "exchange/content_line.h"

#include <algorithm>

#include "platform/text.h"

std::string_view without_bom(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text; }

std::vector<std::string> unfolded_lines(std::string_view text, bool quoted_printable) {
  std::vector<std::string> lines;
  bool soft_break = false;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end);
    if (text.starts_with("\r\n")) text.remove_prefix(2);
    else if (!text.empty()) text.remove_prefix(1);
    // Tested before the fold, so a blank that opens the next line after a soft break stays as
    // text.
    if (!lines.empty() && soft_break) {
      lines.back().pop_back();
      lines.back() += line;
    } else if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
    // The joined line is tested, not the last piece, so the encoding named in its head still
    // counts further on: "NOTE;QUOTED-PRINTABLE:a=", "b=", "c" become "ab=" and then "abc" after
    // the colon.
    soft_break = quoted_printable && !lines.back().empty() && lines.back().back() == '=' &&
                 upper_case(lines.back()).find("QUOTED-PRINTABLE") != std::string::npos;
  }
  return lines;
}

ContentLine content_line(std::string_view line) {
  ContentLine content;
  bool quoted = false;
  std::size_t colon = 0;
  while (colon < line.size() && (quoted || line[colon] != ':')) quoted ^= line[colon++] == '"';
  // Without a colon, colon equals the size; the min keeps substr from throwing, and the whole line
  // becomes the head with an empty value.
  content.value = std::string(line.substr(std::min(colon + 1, line.size())));
  std::string_view head = line.substr(0, colon);
  std::vector<std::string> parts{""};
  quoted = false;
  for (char c : head) {
    if (c == '"') quoted = !quoted;
    else if (c == ';' && !quoted) parts.emplace_back();
    else parts.back() += c;
  }
  // A group prefix is dropped: "item1.TEL" gives "TEL".
  content.name = upper_case(parts[0].substr(parts[0].find('.') == std::string::npos ? 0 : parts[0].find('.') + 1));
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    // vCard 2.1 writes bare types: "TEL;HOME:", "FN;QUOTED-PRINTABLE:".
    if (equals == std::string::npos) content.params.emplace_back("", upper_case(parts[i]));
    else content.params.emplace_back(upper_case(parts[i].substr(0, equals)), parts[i].substr(equals + 1));
  }
  return content;
}
