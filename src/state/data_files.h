#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "state/program_state.h"

inline constexpr std::string_view notepad_file = "notepad.dat";
inline constexpr std::string_view alarm_file = "alrm.dat";
inline constexpr std::string_view almanac_file = "almanac.dat";

// Readers: the loading stages of start-up. A missing file leaves the state as it was.
void load_notepad(ProgramState& state, FileSystem& files);
void load_alarm(ProgramState& state, FileSystem& files);
// Returns the number of "PORT=" lines that named no port, for the caller to tell the user.
int load_almanac(ProgramState& state, FileSystem& files);

// How alrm.dat's second line begins for each state: "E", "D" or nothing.
std::string_view alarm_state_letter(AlarmState state);

// Writers. Each fails with the reason when the file could not be written; the file then holds what
// it held before.
FileResult write_alarm_record(const AlarmRecord& alarm, FileSystem& files);
FileResult append_notepad_block(FileSystem& files, std::string_view date, const std::vector<std::string>& lines);
// Every line equal to today becomes "Deleted " and the system date. Fails when notepad.dat is
// missing, cannot be read whole or cannot be written.
FileResult mark_today_notes_deleted(std::string_view today, std::string_view system_date, FileSystem& files);
FileResult delete_notepad_file(FileSystem& files);
FileResult append_almanac_line(FileSystem& files, std::string_view text);

// How a refused write is told: "NOTEPAD.DAT could not be written (No space left on device); nothing
// was saved."
std::string file_failure_text(std::string_view file_name, const FileResult& result, std::string_view verb = "written",
                              std::string_view consequence = "nothing was saved");
