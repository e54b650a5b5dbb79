#include "state/notepad_file.h"

#include <string>
#include <vector>

std::size_t load_notepad(ProgramState& state, FileSystem& files, std::size_t most_kept) {
  state.notepad_count = 0;
  state.notepad_lines.assign(1, "");
  bool in_block = false;
  std::size_t not_kept = 0;
  files.for_each_line(notepad_file, [&](std::string_view line) {
    if (!in_block) {
      if (line == state.today.text()) {
        in_block = true;
        state.notepad_shown = LeftPane::notepad;
      }
      return true;
    }
    if (line != "*" && static_cast<std::size_t>(state.notepad_count) >= most_kept) {
      ++not_kept;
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
  return not_kept;
}

FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines) {
  std::vector<std::string> block;
  block.reserve(lines.size() + 2);
  block.emplace_back(date);
  block.insert(block.end(), lines.begin(), lines.end());
  block.emplace_back("*");
  return files.append(notepad_file, block);
}

FileResult mark_today_notes_deleted(std::string_view today, std::string_view system_date, FileSystem& files) {
  const std::string deleted = "Deleted " + std::string(system_date);
  return files.rewrite(notepad_file, [&](std::vector<std::string>& lines) {
    for (std::string& line : lines)
      if (line == today) line = deleted;
  });
}

FileResult delete_notepad_file(FileSystem& files) { return files.remove(notepad_file); }
