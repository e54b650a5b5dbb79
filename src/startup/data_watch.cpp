/*
 * Compares the data files' stamps with those of the last look and picks the reload that covers the
 * change.
 */
#include "startup/data_watch.h"

#include <string>
#include <utility>

#include "state/data_files.h"
#include "state/month_file.h"

namespace {
DataFileStamps stamps_now(const ProgramState& state, FileSystem& files) {
  const std::string month_file = month_file_name(state.today.month_value());
  return {files.stamp(notepad_file), files.stamp(alarm_file), files.stamp(almanac_file),
          month_file.empty() ? FileStamp{} : files.stamp(month_file)};
}
}  // namespace

void note_data_files(ProgramState& state, FileSystem& files) { state.data_file_stamps = stamps_now(state, files); }

std::optional<Stage> reload_for_changed_files(ProgramState& state, FileSystem& files, std::optional<Stage> planned) {
  const DataFileStamps now = stamps_now(state, files);
  // Stored before any return, so one change asks for one reload.
  const std::optional<DataFileStamps> before = std::exchange(state.data_file_stamps, now);
  if (!before || *before == now) return planned;
  // Index 0 is the notepad, as stamps_now orders them; its change outranks a planned
  // reload_from_alarm.
  if ((*before)[0] != now[0]) return Stage::reload_all;
  return planned ? planned : Stage::reload_from_alarm;
}
