// The readers of the three data files; the writers are in data_writers.cpp.
#include "state/data_files.h"

#include "platform/text.h"

// Collects the lines between one equal to today's date and the next "*". With "a", "b", "*" the
// slots 0 to 2 hold them and notepad_count is 2. The whole file is read, and a second block for
// today goes on at slot 2, over the marker.
void load_notepad(ProgramState& state, FileSystem& files) {
  state.notepad_count = 0;
  state.notepad_lines.assign(1, "");
  bool in_block = false;
  files.for_each_line(notepad_file, [&](std::string_view line) {
    if (!in_block) {
      if (line == state.today) {
        in_block = true;
        state.notepad_shown = LeftPane::notepad;
      }
      return true;
    }
    if (state.notepad_lines.size() <= static_cast<std::size_t>(state.notepad_count))
      state.notepad_lines.resize(state.notepad_count + 1);
    state.notepad_lines[state.notepad_count] = line;
    if (line == "*") in_block = false;
    else ++state.notepad_count;
    return true;
  });
  // Slot notepad_count always exists, so the pane and the note entry can index it.
  if (state.notepad_lines.size() <= static_cast<std::size_t>(state.notepad_count))
    state.notepad_lines.resize(state.notepad_count + 1);
}

// Line one is the date, line two the state letter, time and message. A missing file changes
// nothing, and a second line without the enabled letter changes only the date.
void load_alarm(ProgramState& state, FileSystem& files) {
  std::vector<std::string> lines;
  files.for_each_line(alarm_file, [&](std::string_view line) {
    lines.emplace_back(line);
    return lines.size() < 2;
  });
  if (lines.empty()) return;
  AlarmRecord& alarm = state.alarm;
  alarm.alarm_date = lines[0];
  if (lines.size() < 2) return;
  const std::string& line = lines[1];
  if (!line.starts_with(alarm_state_letter(AlarmState::enabled))) return;
  if (line.size() > 6) {
    // Characters 1 to 5 hold the hour and minute, so "07:30" becomes "07:30:35"; the message
    // starts at character 9.
    alarm.alarm_time = line.substr(1, 5) + ":35";
    alarm.alarm_message = line.size() > 9 ? line.substr(9) : "";
  }
  alarm.alarm_state = AlarmState::enabled;
}

int load_almanac(ProgramState& state, FileSystem& files) {
  // This runs again on every reload, and a day without an event line would otherwise keep the old
  // event.
  state.today_event.clear();
  int invalid_ports = 0;
  const std::string_view today_prefix = text_part(state.today, 1, 5);
  // Reading stops at today's event line: the lines after it are not read on that day.
  files.for_each_line(almanac_file, [&](std::string_view line) {
    if (!line.empty() && line[0] == 'L') {
      state.pane_label = line.substr(1);
      // An "L" with nothing after it gives length 0, which pane_title answers with the default
      // title.
      state.pane_label_length = static_cast<int>(state.pane_label.size());
    }
    if (text_part(line, 1, 5) == "PORT=") {
      // "PORT=COM1:" yields "COM1:". The match on "PORT=" ensures five characters; a bare "PORT="
      // yields itself and counts as invalid.
      state.com_port = line.substr(line.size() - 5);
      if (state.com_port != "COM1:" && state.com_port != "COM2:") {
        ++invalid_ports;
        state.com_port.clear();
      }
    }
    // today_prefix is the month and day: on 12-25 the line "12-25Party" matches and leaves
    // "Party".
    if (text_part(line, 1, 5) != today_prefix) return true;
    state.today_event = line.size() > 5 ? line.substr(5) : "";
    return false;
  });
  return invalid_ports;
}
