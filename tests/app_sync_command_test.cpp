// `almanac --sync`: which command lines and settings it runs with, and its one line of report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "app/sync_command.h"
#include "support/environment_variable.h"
#include "support/memory_caldav.h"

namespace {
// Checks the sync command in two halves: which command lines and settings are refused or accepted,
// and what one run prints and returns. The settings half sends a table of cases through
// read_command_line and read_sync_settings, with the URL and user in environment variables. The
// other half hands run_sync_command a calendar server in memory, a local side that holds nothing
// and a store that keeps the saved state as text. That text is fed back as a later run's state, so
// the runs inside one test depend on their order.
struct SettingsCase {
  const char* what;
  std::vector<std::string_view> words;
  const char* url;
  const char* user;
  int status;
  const char* problem;  // part of it
};

TEST(SyncSettingsTest, RefusesWhatCannotSyncSafely) {
  const SettingsCase cases[] = {
      {"no URL", {"--sync"}, "", "", 2, "--sync needs ALMANAC_CALDAV_URL"},
      {"--force alone", {"--force"}, "https://h/c/", "", 2, "--force goes with --sync"},
      {"with the report", {"--sync", "--today"}, "https://h/c/", "", 2, "--sync goes alone"},
      {"with the tail", {"--sync", "NC"}, "https://h/c/", "", 2, "--sync goes alone"},
      {"with an export", {"--export", "--sync"}, "https://h/c/", "", 2, "--sync goes alone"},
      {"no URL at all", {"--sync"}, "calendar.example/c/", "", 1, "must be an https://"},
      {"a password in the URL", {"--sync"}, "https://alice:secret@h/c/", "", 1, "must not hold a user or password"},
      {"a user over plain http", {"--sync"}, "http://cal.example/c/", "alice", 1, "only over https"},
      {"over https", {"--sync", "--force"}, "https://cal.example/c/", "alice", 0, ""},
      {"plain http to this machine", {"--sync"}, "http://127.0.0.1:5232/alice/c/", "alice", 0, ""},
      {"plain http without a user", {"--sync"}, "http://cal.example/public/", "", 0, ""},
  };
  for (const SettingsCase& c : cases) {
    EnvironmentVariable url("ALMANAC_CALDAV_URL", c.url);
    EnvironmentVariable user("ALMANAC_CALDAV_USER", c.user);
    const SyncSettingsRead read = read_sync_settings(read_command_line(c.words));
    EXPECT_EQ(read.status, c.status) << c.what;
    // An empty expected problem is found in any text, so this proves nothing for the accepted
    // cases; they get an exact check further down.
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.what << ": " << read.problem;
    EXPECT_EQ(read.problem.find("secret"), std::string::npos) << c.what;
    // The prefix takes 9 of the 80 columns, which leaves 71 bytes for the problem.
    EXPECT_LE(std::string("almanac: ").size() + read.problem.size(), 80u) << c.what << ": one line in 80 columns";
    if (c.status == 0) {
      EXPECT_EQ(read.problem, "") << c.what;
      EXPECT_EQ(read.settings.url, c.url) << c.what;
    }
  }
}

class NoNotes : public LocalCalendar {
 public:
  LocalItems items() override { return {}; }
  std::optional<LocalItem> item_of(std::string_view) override { return std::nullopt; }
  std::string add(const LocalItem&) override { return ""; }
  std::string remove(const LocalItem&) override { return ""; }
};

class Store : public StateStore {
 public:
  FileResult save(std::string_view text) override {
    saved = text;
    return {};
  }
  std::string path() const override { return where; }
  std::string saved;
  std::string where;
};

TEST(SyncCommandTest, ReportsInOneLineAndFailsWithStatusOne) {
  MemoryCalDav server;
  server.put_item("weekly.ics", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  CalendarCollection collection(server, MemoryCalDav::url);
  NoNotes notes;
  Store store;
  testing::internal::CaptureStdout();
  EXPECT_EQ(run_sync_command(collection, notes, store, "", "/d", false, false), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "almanac: sync: 0 sent, 0 received, 0 deleted here, 0 there, 1 left alone\n");
  // An item left alone still gets its entry in the state, hence one entry after a run that moved
  // nothing.
  EXPECT_EQ(read_sync_state(store.saved).state.entries.size(), 1u);

  server.status_for_all = 401;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_sync_command(collection, notes, store, store.saved, "/d", false, false), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "almanac: sync: the server refused the user name or password (401)\n");

  // The server goes on answering 401, yet the next two runs report the state, so the state has to
  // be judged before the server's refusal can be reported.
  store.where = "/s/almanac/c.state";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_sync_command(collection, notes, store, "garbage", "/d", false, false), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("the sync state /s/almanac/c.state cannot be used"),
            std::string::npos);
  testing::internal::CaptureStderr();
  // The saved state was written by a run for /d, so a run for /another has to refuse it.
  EXPECT_EQ(run_sync_command(collection, notes, store, store.saved, "/another", false, false), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("names another collection or directory"), std::string::npos);
}

// A report that never reached standard output (a full disk) is a failure, and says so.
TEST(SyncCommandTest, AReportThatCannotBeWrittenFailsWithStatusOne) {
  MemoryCalDav server;
  CalendarCollection collection(server, MemoryCalDav::url);
  NoNotes notes;
  Store store;
  // Empties the buffer first, as text still waiting there would otherwise go to the full device.
  std::fflush(stdout);
  // Kept to put the real standard output back afterwards; on /dev/full each write fails with
  // ENOSPC.
  const int kept = ::dup(STDOUT_FILENO);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ::dup2(full, STDOUT_FILENO);
  ::close(full);
  testing::internal::CaptureStderr();
  const int status = run_sync_command(collection, notes, store, "", "/d", false, false);
  const std::string said = testing::internal::GetCapturedStderr();
  ::dup2(kept, STDOUT_FILENO);
  ::close(kept);
  // The failed write can leave the stream's error flag set, and later checks of standard output in
  // this process would then see it.
  std::clearerr(stdout);
  // The expectations wait until standard output is back, since gtest prints its failures there.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(said, "almanac: standard output: No space left on device\n");
}
}  // namespace
