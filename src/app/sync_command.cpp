#include "app/sync_command.h"

#include <cstdio>

#include "app/settings.h"
#include "app/standard_output.h"

namespace {
// Fewer items than this finish before progress would be worth reading.
constexpr std::size_t progress_from = 50;

SyncSettingsRead refusal(std::string problem, int status) { return {{}, std::move(problem), status}; }

bool has_user_part(std::string_view url) {
  const auto scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view authority = url.substr(scheme + 3, url.find_first_of("/?#", scheme + 3) - scheme - 3);
  return authority.find('@') != std::string_view::npos;
}

void show_progress(std::size_t done, std::size_t total) {
  if (total < progress_from) return;
  std::fprintf(stderr, "\ralmanac: sync: %zu of %zu items", done, total);
  if (done == total) std::fprintf(stderr, "\r%*s\r", 60, "");
  std::fflush(stderr);
}
}  // namespace

SyncSettingsRead read_sync_settings(const CommandLine& line, const std::string& password) {
  if (!line.sync) return refusal("--force goes with --sync", 2);
  if (line.today || line.one_line || !line.dates.empty() || !line.day_counts.empty() || line.export_calendar ||
      line.import_calendars || !line.tail.empty())
    return refusal("--sync goes alone, or with --force (almanac --help)", 2);
  SyncSettings s{setting("ALMANAC_CALDAV_URL", ""), setting("ALMANAC_CALDAV_USER", ""),
                 setting("ALMANAC_CALDAV_PASSWORD_COMMAND", ""), password, setting("ALMANAC_CALDAV_CA", "")};
  if (s.url.empty()) return refusal("--sync needs ALMANAC_CALDAV_URL, the calendar collection's URL", 2);
  if (!s.url.starts_with("https://") && !s.url.starts_with("http://"))
    return refusal("ALMANAC_CALDAV_URL must be an https:// (or http://) URL", 1);
  if (has_user_part(s.url))
    return refusal(
        "ALMANAC_CALDAV_URL must not hold a user or password: set ALMANAC_CALDAV_USER and "
        "ALMANAC_CALDAV_PASSWORD_COMMAND",
        1);
  if (!s.user.empty() && !may_carry_credentials(s.url))
    return refusal("the password goes only over https, or over http to this machine: ALMANAC_CALDAV_URL is " + s.url,
                   1);
  return {s, "", 0};
}

int run_sync_command(CalendarCollection& server, LocalCalendar& local, StateStore& store, std::string_view state_text,
                     const std::string& directory, bool force, bool progress) {
  ReadSyncState start = sync_state_from(state_text, server.url(), directory);
  if (!start.problem.empty()) {
    std::fprintf(stderr, "almanac: sync: the sync state cannot be used (%s); move it away to start afresh\n",
                 start.problem.c_str());
    return 1;
  }
  SyncOptions options;
  options.force = force;
  if (progress) options.progress = show_progress;
  const SyncResult result = run_calendar_sync(server, local, start.state, store, options);
  if (!result.problem.empty()) {
    std::fprintf(stderr, "almanac: sync: %s\n", result.problem.c_str());
    return 1;
  }
  std::printf("almanac: sync: %s\n", sync_report_line(result.counts).c_str());
  return standard_output_flushed() ? 0 : 1;
}
