// The writers of the data files. Every one goes through FileSystem, which replaces a file only once
// its new content is safely written.
#include "state/data_files.h"

#include "platform/text.h"

// AlarmState::none gives empty text, so a record in that state is written with no letter before
// its time.
std::string_view alarm_state_letter(AlarmState state) {
  switch (state) {
    case AlarmState::enabled: return "E";
    case AlarmState::disabled: return "D";
    case AlarmState::none: break;
  }
  return "";
}

// Letter, time and message are joined without separators, so a reader has to rely on their widths:
// "E", "07:30:35" and "Wake up" become "E07:30:35Wake up".
FileResult write_alarm_record(const AlarmRecord& alarm, FileSystem& files) {
  std::string line(alarm_state_letter(alarm.alarm_state));
  return files.replace(alarm_file, {alarm.alarm_date, line + alarm.alarm_time + alarm.alarm_message});
}

FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines) {
  std::vector<std::string> block;
  // Two more than the notes: the date line before them and the "*" after them, which keeps the
  // next block from being read as more notes.
  block.reserve(lines.size() + 2);
  block.emplace_back(date);
  block.insert(block.end(), lines.begin(), lines.end());
  block.emplace_back("*");
  return files.append(notepad_file, block);
}

FileResult mark_today_notes_deleted(std::string_view today, std::string_view system_date, FileSystem& files) {
  const std::string deleted = "Deleted " + std::string(system_date);
  return files.rewrite(notepad_file, [&](std::vector<std::string>& lines) {
    // Whole lines are compared, so a note that reads exactly like today's date is marked too,
    // while a line already marked no longer matches.
    for (std::string& line : lines)
      if (line == today) line = deleted;
  });
}

FileResult delete_notepad_file(FileSystem& files) { return files.remove(notepad_file); }

FileResult append_almanac_line(FileSystem& files, std::string_view text) {
  return files.append(almanac_file, {std::string(text)});
}

// The verb has to complete "could not be", as "written" does.
std::string file_failure_text(std::string_view file_name, const FileResult& result, std::string_view verb,
                              std::string_view consequence) {
  return upper_case(file_name) + " could not be " + std::string(verb) + " (" + result.reason() + "); " +
         std::string(consequence) + ".";
}
