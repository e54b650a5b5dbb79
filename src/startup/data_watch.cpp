#include "startup/data_watch.h"

#include <array>
#include <utility>

#include "state/data_files.h"

namespace {
std::array<FileStamp, 3> stamps_now(FileSystem& files) {
  return {files.stamp(notepad_file), files.stamp(alarm_file), files.stamp(almanac_file)};
}
}  // namespace

void note_data_files(ProgramState& state, FileSystem& files) { state.data_file_stamps = stamps_now(files); }

std::optional<Stage> reload_for_changed_files(ProgramState& state, FileSystem& files, std::optional<Stage> planned) {
  const std::array<FileStamp, 3> now = stamps_now(files);
  const std::optional<std::array<FileStamp, 3>> before = std::exchange(state.data_file_stamps, now);
  if (!before || *before == now) return planned;
  if ((*before)[0] != now[0]) return Stage::reload_all;
  return planned ? planned : Stage::reload_from_alarm;
}
