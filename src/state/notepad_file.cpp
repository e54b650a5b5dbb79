#include "state/notepad_file.h"

#include <algorithm>
#include <string>
#include <vector>

NotepadFileRead load_notepad(ProgramState& state, FileSystem& files, std::size_t most_kept) {
  state.notepad_count = 0;
  state.notepad_lines.assign(1, "");
  bool in_block = false;
  NotepadFileRead read;
  read.result = files.for_each_line(notepad_file, [&](std::string_view line) {
    if (!in_block) {
      if (line == state.today.text()) {
        in_block = true;
        state.notepad_shown = LeftPane::notepad;
      }
      return true;
    }
    if (line != "*" && static_cast<std::size_t>(state.notepad_count) >= most_kept) {
      ++read.not_kept;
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
  return read;
}

namespace {
constexpr std::string_view deleted_mark = "Deleted ";

void add_block_lines(std::vector<std::string>& out, std::string_view date, const std::vector<std::string>& lines) {
  out.emplace_back(date);
  out.insert(out.end(), lines.begin(), lines.end());
  out.emplace_back("*");
}
}  // namespace

FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines) {
  std::vector<std::string> block;
  block.reserve(lines.size() + 2);
  add_block_lines(block, date, lines);
  return files.append(notepad_file, block);
}

FileResult append_notepad_blocks(FileSystem& files, const std::vector<NotepadEntry>& blocks) {
  std::vector<std::string> lines;
  for (const NotepadEntry& block : blocks) add_block_lines(lines, block.date, block.lines);
  return files.append(notepad_file, lines);
}

NotepadEntries read_notepad_entries(FileSystem& files) {
  NotepadEntries read;
  bool in_block = false;
  read.result = files.for_each_line(notepad_file, [&](std::string_view line) {
    if (in_block) {
      if (line == "*") in_block = false;
      else read.entries.back().lines.emplace_back(line);
    } else if (line != "*") {
      in_block = true;
      const bool deleted = line.starts_with(deleted_mark);
      read.entries.push_back({std::string(deleted ? line.substr(deleted_mark.size()) : line), deleted, {}});
    }
    return true;
  });
  if (!read.result) read.entries.clear();
  return read;
}

FileResult mark_notepad_block_deleted(FileSystem& files, const NotepadEntry& block, std::string_view system_date) {
  const std::string deleted = std::string(deleted_mark) + std::string(system_date);
  return files.rewrite(notepad_file, [&](std::vector<std::string>& lines) {
    // The same walk as the reader's, so that the block found is the block the reader sees.
    std::size_t i = 0;
    while (i < lines.size()) {
      if (lines[i] == "*") {
        ++i;
        continue;
      }
      const std::size_t start = i++;
      while (i < lines.size() && lines[i] != "*") ++i;
      const bool same = lines[start] == block.date && i - start - 1 == block.lines.size() &&
                        std::equal(block.lines.begin(), block.lines.end(), lines.begin() + start + 1);
      if (same) lines[start] = deleted;
      if (i < lines.size()) ++i;
    }
  });
}

FileResult mark_today_notes_deleted(std::string_view today, std::string_view system_date, FileSystem& files) {
  const std::string deleted = "Deleted " + std::string(system_date);
  return files.rewrite(notepad_file, [&](std::vector<std::string>& lines) {
    for (std::string& line : lines)
      if (line == today) line = deleted;
  });
}

FileResult delete_notepad_file(FileSystem& files) { return files.remove(notepad_file); }
