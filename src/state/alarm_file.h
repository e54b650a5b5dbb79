#pragma once
#include <string_view>

#include "platform/files.h"
#include "state/program_state.h"

// alrm.dat, two lines: the date, then "E" + "hh:mm:35" + the message, or "D" + "Disabled hh:mm" + the message.
inline constexpr std::string_view alarm_file = "alrm.dat";

// A missing file leaves the state as it was; a read fault, what was read before it.
FileResult load_alarm(ProgramState& state, FileSystem& files);
// How the second line begins for each state: "E", "D" or nothing.
std::string_view alarm_state_letter(AlarmState state);
// Fails with the reason when the file could not be written; it then holds what it held before.
FileResult write_alarm_record(const AlarmRecord& alarm, FileSystem& files);
// Writes `alarm` and makes it the alarm in memory; when it cannot be written, the alarm in memory stays
// the one on disk.
FileResult store_alarm_record(ProgramState& state, FileSystem& files, const AlarmRecord& alarm);
