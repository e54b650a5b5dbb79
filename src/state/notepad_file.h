#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "state/program_state.h"

// notepad.dat: blocks of a date line, the note lines and a line "*".
inline constexpr std::string_view notepad_file = "notepad.dat";

// Today's notes, up to `most_kept` of them; a missing file leaves none. Returns how many more today's
// blocks hold, counted but not kept.
std::size_t load_notepad(ProgramState& state, FileSystem& files, std::size_t most_kept = SIZE_MAX);
// The writers fail with the reason when the file could not be written; it then holds what it held before.
FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines);
// Every line equal to today becomes "Deleted " and the system date. Fails when notepad.dat is
// missing, cannot be read whole or cannot be written.
FileResult mark_today_notes_deleted(std::string_view today, std::string_view system_date, FileSystem& files);
FileResult delete_notepad_file(FileSystem& files);
