/*
 * Moves the alarm between the state and its two-line file. Loading collects up to two lines before
 * it takes any over; storing replaces the file first and changes the alarm in memory only once
 * that has succeeded.
 */
#include "state/alarm_file.h"

#include <string>
#include <vector>

namespace {
void take_alarm_lines(AlarmRecord& alarm, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  alarm.alarm_date = lines[0];
  if (lines.size() < 2) return;
  const std::string& line = lines[1];
  // Without the "E" the date above is still taken, but time, message and state stay as they were.
  if (!line.starts_with(alarm_state_letter(AlarmState::enabled))) return;
  if (line.size() > 6) {
    // Columns are fixed: "E07:30:35Wake up" gives "07:30" from position 1 and the message from
    // position 9. The seconds in the file are passed over and set to 35.
    alarm.alarm_time = line.substr(1, 5) + ":35";
    alarm.alarm_message = line.size() > 9 ? line.substr(9) : "";
  }
  alarm.alarm_state = AlarmState::enabled;
}
}  // namespace

FileResult load_alarm(ProgramState& state, FileSystem& files) {
  std::vector<std::string> lines;
  const FileResult read = files.for_each_line(alarm_file, [&](std::string_view line) {
    lines.emplace_back(line);
    return lines.size() < 2;
  });
  take_alarm_lines(state.alarm, lines);
  return read;
}

std::string_view alarm_state_letter(AlarmState state) {
  switch (state) {
    case AlarmState::enabled: return "E";
    case AlarmState::disabled: return "D";
    case AlarmState::none: break;
  }
  return "";
}

FileResult write_alarm_record(const AlarmRecord& alarm, FileSystem& files) {
  std::string line(alarm_state_letter(alarm.alarm_state));
  return files.replace(alarm_file, {alarm.alarm_date, line + alarm.alarm_time + alarm.alarm_message});
}

FileResult store_alarm_record(ProgramState& state, FileSystem& files, const AlarmRecord& alarm) {
  const FileResult written = write_alarm_record(alarm, files);
  if (written) state.alarm = alarm;
  return written;
}
