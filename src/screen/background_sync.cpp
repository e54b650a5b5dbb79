#include "screen/background_sync.h"

#include <vector>

#include "platform/text.h"
#include "screen/catch_up.h"
#include "screen/failure_report.h"

namespace {
// The report stays 5 seconds; the minute path begins at second 58.
constexpr int last_second_to_tell = 50;
}  // namespace

void start_sync_when_due(const ProgramState& state, Shell& shell, std::string_view minute) {
  if (state.sync_minutes <= 0) return;
  const int minute_of_day = state.clock_hour * 60 + static_cast<int>(text_value(minute));
  if (minute_of_day % state.sync_minutes == 0) shell.start_sync();
}

std::optional<Stage> tell_sync_failure(ProgramState& state, Platform& platform, const LocalTime& reading) {
  if (state.sync_minutes <= 0 || state.alarm_ringing || reading.second > last_second_to_tell) return std::nullopt;
  const std::string failure = platform.shell.sync_failure();
  if (failure.empty()) return std::nullopt;
  note_loop_paused(state);
  return report_failure(platform, sync_failure_text(failure));
}

std::string sync_failure_text(std::string_view failure) {
  const std::vector<std::string_view> lines = report_lines(failure);
  if (lines.size() <= 2) return std::string(failure);
  const std::string_view mark = "...";
  std::string_view second = lines[1].substr(0, screen_columns - mark.size());
  if (const std::size_t blank = second.rfind(' '); blank != std::string_view::npos && blank > second.size() / 2)
    second = second.substr(0, blank);
  const auto second_from = static_cast<std::size_t>(lines[1].data() - failure.data());
  return std::string(failure.substr(0, second_from + second.size())) + std::string(mark);
}
