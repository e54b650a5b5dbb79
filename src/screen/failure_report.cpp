/*
 * Shows a failure message on a cleared screen and leads back to the clock. The message is first
 * cut into lines no wider than the screen, then each line is centred on its own row from
 * message_row down.
 */
#include "screen/failure_report.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace {
constexpr double shown_seconds = 5;
constexpr int message_row = 10;
}  // namespace

std::vector<std::string_view> report_lines(std::string_view message) {
  std::vector<std::string_view> lines;
  while (!message.empty()) {
    std::size_t length = message.size();
    if (length > static_cast<std::size_t>(screen_columns)) {
      const std::size_t blank = message.rfind(' ', screen_columns);
      // A blank at index screen_columns still counts, as the line before it just fills the row.
      // With no blank, or only a leading one, the text is cut at full width.
      length = blank == std::string_view::npos || blank == 0 ? screen_columns : blank;
    }
    lines.push_back(message.substr(0, length));
    // Drops one blank at the break; a second would open the next line.
    message.remove_prefix(std::min(message.size(), length + (length < message.size() && message[length] == ' ')));
  }
  return lines;
}

Stage report_failure(Platform& platform, std::string_view message) {
  Console& console = platform.console;
  console.colour(console.foreground(), console.background());  // without the blink of a ringing alarm
  console.clear();
  int row = message_row;
  for (const std::string_view line : report_lines(message))
    console.print_line_at(row++, 1 + (screen_columns - static_cast<int>(line.size())) / 2, line);
  platform.clock.sleep_or_key(shown_seconds);
  console.poll_key();  // the key that ended the message has done its work
  return failure_fallback;
}
