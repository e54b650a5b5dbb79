/*
 * Reads notepad.dat and changes its blocks. load_notepad puts today's notes into the state with a
 * digest of each block; mark_today_notes_deleted compares those digests with the file, so it must
 * follow a load to know which blocks the state holds. The functions that work on NotepadEntry see
 * the blocks of every date, and appending uses the same EntryReader as reading. Changes are worked
 * out inside the callbacks of FileSystem, from the lines it has just read.
 */
#include "state/notepad_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// FNV-1a over the note lines of a block, each ended by a byte no line holds.
class BlockDigest {
 public:
  void add(std::string_view line) {
    for (const char c : line) mix(static_cast<unsigned char>(c));
    // The end byte keeps the line borders in the digest: "ab", "c" and "a", "bc" would otherwise
    // mix the same bytes.
    mix('\n');
  }
  std::uint64_t value() const { return value_; }

 private:
  // The product wraps modulo 2^64, which is defined for unsigned numbers and is how this hash
  // works.
  void mix(unsigned char byte) { value_ = (value_ ^ byte) * 0x100000001b3ULL; }
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace

NotepadFileRead load_notepad(ProgramState& state, FileSystem& files, std::size_t most_kept) {
  state.notepad_count = 0;
  state.notepad_lines.assign(1, "");
  state.notepad_blocks.clear();
  bool in_block = false;
  NotepadFileRead read;
  BlockDigest digest;
  read.result = files.for_each_line(notepad_file, [&](std::string_view line) {
    if (!in_block) {
      if (line == state.today.text()) {
        in_block = true;
        state.notepad_shown = LeftPane::notepad;
        digest = {};
        // Entered at once, so a block without notes has its digest too, even if the file ends
        // right after the date.
        state.notepad_blocks.push_back(digest.value());
      }
      return true;
    }
    if (line == "*") in_block = false;
    else digest.add(line);
    // Brought up to date at each line, since the file may end without a "*". It comes before the
    // limit below, so a block kept only in part still has the digest of all its notes.
    state.notepad_blocks.back() = digest.value();
    if (line != "*" && static_cast<std::size_t>(state.notepad_count) >= most_kept) {
      ++read.not_kept;
      return true;
    }
    if (state.notepad_lines.size() <= static_cast<std::size_t>(state.notepad_count))
      state.notepad_lines.resize(state.notepad_count + 1);
    // A "*" is stored but not counted, so the next note takes its slot. Two blocks of today with
    // the notes "a" and "b" leave "a", "b", "*" and a count of 2.
    state.notepad_lines[state.notepad_count] = line;
    if (line != "*") ++state.notepad_count;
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

// A last block that the end of the file ended gets its "*" first: else the blocks after it would
// be read as its lines.
std::vector<std::string> lines_of_blocks(const std::vector<NotepadEntry>& blocks, bool after_open_block) {
  std::vector<std::string> lines;
  // When nothing was picked, not even the "*" is added, and the file gains no line.
  if (after_open_block && !blocks.empty()) lines.emplace_back("*");
  for (const NotepadEntry& block : blocks) add_block_lines(lines, block.date, block.lines);
  return lines;
}

// Blocks from lines in file order: a "*" outside a block is passed over, and the end of the lines
// ends the last block.
class EntryReader {
 public:
  explicit EntryReader(std::vector<NotepadEntry>& entries) : entries_(entries) {}
  void take(std::string_view line) {
    if (in_block_) {
      if (line == "*") in_block_ = false;
      else entries_.back().lines.emplace_back(line);
    } else if (line != "*") {
      // Whatever line comes first outside a block opens one, be it a date or not.
      in_block_ = true;
      const bool deleted = line.starts_with(deleted_mark);
      entries_.push_back({std::string(deleted ? line.substr(deleted_mark.size()) : line), deleted, {}});
    }
  }
  bool in_block() const { return in_block_; }

 private:
  // Not owned, so the vector must outlive the reader. Its last entry is the open block that take()
  // adds lines to.
  std::vector<NotepadEntry>& entries_;
  bool in_block_ = false;
};

// The blocks of the file and whether its end ended the last.
struct FileBlocks {
  std::vector<NotepadEntry> entries;
  bool open = false;
};
FileBlocks blocks_of(const std::vector<std::string>& lines) {
  FileBlocks blocks;
  EntryReader reader(blocks.entries);
  for (const std::string& line : lines) reader.take(line);
  blocks.open = reader.in_block();
  return blocks;
}
}  // namespace

FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines) {
  // The blocks already there do not matter to the choice, but this way an open last block is
  // closed first.
  return append_new_notepad_blocks(files, [&](const std::vector<NotepadEntry>&) {
    return std::vector<NotepadEntry>{{std::string(date), false, lines}};
  });
}

FileResult append_new_notepad_blocks(
    FileSystem& files, const std::function<std::vector<NotepadEntry>(const std::vector<NotepadEntry>& there)>& choose) {
  return files.append_after_reading(notepad_file, [&](const std::vector<std::string>& lines) {
    const FileBlocks there = blocks_of(lines);
    return lines_of_blocks(choose(there.entries), there.open);
  });
}

NotepadEntries read_notepad_entries(FileSystem& files) {
  NotepadEntries read;
  EntryReader reader(read.entries);
  read.result = files.for_each_line(notepad_file, [&](std::string_view line) {
    reader.take(line);
    return true;
  });
  // After a fault the list is emptied, so that part of a file is not taken for all of it.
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
      // The number of notes is what lies between: a date at 4 and a "*" at 7 leave 7 - 4 - 1 = 2.
      // Comparing it first keeps std::equal within the file's lines. A block already marked starts
      // with "Deleted " and so does not match a plain date.
      const bool same = lines[start] == block.date && i - start - 1 == block.lines.size() &&
                        std::equal(block.lines.begin(), block.lines.end(), lines.begin() + start + 1);
      if (same) lines[start] = deleted;
      if (i < lines.size()) ++i;
    }
  });
}

FileResult mark_today_notes_deleted(ProgramState& state, std::string_view system_date, FileSystem& files) {
  const std::string deleted = std::string(deleted_mark) + std::string(system_date);
  const std::string_view today = state.today.text();
  // A copy, because matches are struck off it below, while the state has to stay whole if the
  // rewrite fails.
  std::vector<std::uint64_t> shown = state.notepad_blocks;
  std::vector<std::string> kept_lines;
  std::vector<std::uint64_t> kept_blocks;
  const FileResult marked = files.rewrite(notepad_file, [&](std::vector<std::string>& lines) {
    // The blocks as load_notepad finds them: from a line equal to today up to the next "*".
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != today) continue;
      const std::size_t start = i;
      BlockDigest digest;
      while (++i < lines.size() && lines[i] != "*") digest.add(lines[i]);
      const auto was_shown = std::find(shown.begin(), shown.end(), digest.value());
      if (was_shown == shown.end()) {
        kept_lines.insert(kept_lines.end(), lines.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                          lines.begin() + static_cast<std::ptrdiff_t>(std::min(i, lines.size())));
        kept_blocks.push_back(digest.value());
        continue;
      }
      // Each digest accounts for one block. If the state holds one block and the file now has two
      // alike, the first is marked and the second kept.
      shown.erase(was_shown);
      // Notes that read like today are marked along with the date line: left alone, such a note
      // would open a block of today at the next load.
      for (std::size_t k = start; k < i && k < lines.size(); ++k)
        if (lines[k] == today) lines[k] = deleted;
    }
  });
  if (!marked) return marked;
  state.notepad_count = static_cast<int>(kept_lines.size());
  state.notepad_lines = std::move(kept_lines);
  // The empty slot after the last note, which load_notepad provides as well; it is not part of the
  // count.
  state.notepad_lines.emplace_back();
  state.notepad_blocks = std::move(kept_blocks);
  state.notepad_shown = state.notepad_count > 0 ? LeftPane::notepad : LeftPane::calendar;
  return marked;
}

FileResult delete_notepad_file(FileSystem& files) { return files.remove(notepad_file); }
