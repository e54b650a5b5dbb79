/*
 * Reads almanac.dat into the state and adds or removes single lines. Loading clears today's event
 * first, so a day without one shows none, while the label stays as it was if no line names it.
 */
#include "state/almanac_file.h"

#include <string>
#include <vector>

#include "platform/text.h"

AlmanacFileRead load_almanac(ProgramState& state, FileSystem& files) {
  state.today_event.clear();
  AlmanacFileRead read;
  // Reading stops at today's event line: the lines after it are not read on that day.
  read.result = files.for_each_line(almanac_file, [&](std::string_view line) {
    if (!line.empty() && line[0] == 'L') {
      state.pane_label = line.substr(1);
      state.pane_label_length = static_cast<int>(state.pane_label.size());
    }
    if (text_part(line, 1, 5) == "PORT=") {
      // The match above ensures five characters. "PORT=COM2:" ends in "COM2:", but "PORT=COM2"
      // ends in "=COM2" and counts as invalid.
      state.com_port = line.substr(line.size() - 5);
      if (state.com_port != "COM1:" && state.com_port != "COM2:") {
        ++read.invalid_ports;
        state.com_port.clear();
      }
    }
    if (text_part(line, 1, 5) != state.today.month_and_day()) return true;
    // "05-17Fair" gives "Fair" on that day. A bare date gives an empty event and still ends the
    // reading.
    state.today_event = line.size() > 5 ? line.substr(5) : "";
    return false;
  });
  return read;
}

FileResult append_almanac_line(FileSystem& files, std::string_view text) {
  return files.append(almanac_file, {std::string(text)});
}

FileResult append_new_almanac_lines(
    FileSystem& files, const std::function<std::vector<std::string>(const std::vector<std::string>& there)>& choose) {
  return files.append_after_reading(almanac_file, choose);
}

FileResult remove_almanac_line(FileSystem& files, std::string_view line) {
  return files.rewrite(almanac_file, [&](std::vector<std::string>& lines) { std::erase(lines, line); });
}
