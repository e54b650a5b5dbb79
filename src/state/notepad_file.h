#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "state/program_state.h"

// notepad.dat: blocks of a date line, the note lines and a line "*".
inline constexpr std::string_view notepad_file = "notepad.dat";

struct NotepadFileRead {
  FileResult result;         // a fault leaves the lines read before it
  std::size_t not_kept = 0;  // lines of today's blocks past `most_kept`, counted but not kept
};
// Today's notes, up to `most_kept` of them; a missing file leaves none.
NotepadFileRead load_notepad(ProgramState& state, FileSystem& files, std::size_t most_kept = SIZE_MAX);
// The writers fail with the reason when the file could not be written; it then holds what it held before.
// An appended block goes after a "*" of its own when the file ends inside a block, which the readers
// take as ended by the file's end, so that the new block does not become that block's lines.
FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines);
// Today's blocks that the state holds, as load_notepad read them, get "Deleted " and the system date
// on every line equal to today (the date line, and a note that reads the same). A block of today's
// that another program added since is kept and becomes the state's notes, shown in the pane; with
// none, the state holds no notes and the pane shows the calendar. Fails when notepad.dat is missing,
// cannot be read whole or cannot be written, and leaves the state as it was then.
FileResult mark_today_notes_deleted(ProgramState& state, std::string_view system_date, FileSystem& files);
FileResult delete_notepad_file(FileSystem& files);

// One block of the file, as the writers leave it: a date line (or "Deleted " and a date), the note
// lines, "*".
struct NotepadEntry {
  std::string date;  // as written; for a deleted block, what follows "Deleted "
  bool deleted = false;
  std::vector<std::string> lines;
  bool operator==(const NotepadEntry&) const = default;
};
struct NotepadEntries {
  FileResult result;  // ENOENT when there is no notepad.dat
  std::vector<NotepadEntry> entries;
};
// Every block in file order. A "*" outside a block is passed over, and the end of the file ends the last.
NotepadEntries read_notepad_entries(FileSystem& files);
// The blocks that `choose` picks once it has seen every block of the file, appended in one write
// (all of them or none) in one step under the file's lock: two programs adding the same block at
// once both see it once it is there.
FileResult append_new_notepad_blocks(
    FileSystem& files, const std::function<std::vector<NotepadEntry>(const std::vector<NotepadEntry>& there)>& choose);
// The live blocks with this date and exactly these lines get their "Deleted " mark, dated system_date.
// Fails when notepad.dat is missing, cannot be read whole or cannot be written.
FileResult mark_notepad_block_deleted(FileSystem& files, const NotepadEntry& block, std::string_view system_date);
