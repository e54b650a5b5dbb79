/*
 * Runs one calendar sync and turns its outcome into output and an exit status. The saved state is
 * read first, against the server's URL and the directory, and a state with a problem ends the
 * command before run_calendar_sync is called.
 */
#include "app/sync_command.h"

#include <cstdio>

#include "app/standard_output.h"

namespace {
// Fewer items than this finish before progress would be worth reading.
constexpr std::size_t progress_from = 50;

void show_progress(std::size_t done, std::size_t total) {
  if (total < progress_from) return;
  std::fprintf(stderr, "\ralmanac: sync: %zu of %zu items", done, total);
  // At the last item 60 blanks wipe the progress line, so the report starts on an empty one.
  if (done == total) std::fprintf(stderr, "\r%*s\r", 60, "");
  std::fflush(stderr);
}
}  // namespace

int run_sync_command(CalendarCollection& server, LocalCalendar& local, StateStore& store, std::string_view state_text,
                     const std::string& directory, bool force, bool progress) {
  ReadSyncState start = sync_state_from(state_text, server.url(), directory);
  if (!start.problem.empty()) {
    const std::string where = store.path().empty() ? "" : " " + store.path();
    std::fprintf(stderr, "almanac: sync: the sync state%s cannot be used (%s); move it away to start afresh\n",
                 where.c_str(), start.problem.c_str());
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
  // A 1 here means the sync ran but its report did not arrive.
  return standard_output_flushed() ? 0 : 1;
}
