// The clock's background sync as the machine runs it: a real child process, its standard error read
// without waiting, its end collected.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "host/sync_process.h"
#include "host/system_shell.h"
#include "support/test_platform.h"

namespace {

// Looks until the sync has ended and been collected, as the clock's cycles do; a sync that never ends
// fails the test.
std::string failure_once_ended(HostShell& shell) {
  for (int i = 0; i < 200; ++i) {
    std::string failure = shell.sync_failure();
    if (!failure.empty()) return failure;
    int status = 0;
    if (::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD) return "";
    ::usleep(50'000);
  }
  ADD_FAILURE() << "the sync never ended";
  return "";
}

std::string program(const TempDirectory& dir, std::string_view body) {
  dir.write("sync", "#!/bin/sh\n[ \"$*\" = --sync ] || exit 9\n" + std::string(body));
  const std::string path = dir.path() + "/sync";
  EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
  return path;
}

TEST(SyncProcess, AFailureIsTheFirstLineOfItsStandardErrorAndASuccessIsQuiet) {
  const std::string long_reason(3000, 'x');
  const struct {
    const char* name;
    std::string body;
    std::string told;
  } cases[] = {
      {"success", "echo 'almanac: sync: 1 sent' ; echo 'a warning' >&2; exit 0", ""},
      {"failure", "printf 'almanac: sync: the server refused the user name or password (401)\\nmore\\n' >&2; exit 1",
       "The calendar sync failed: the server refused the user name or password (401)"},
      {"usage error", "echo 'almanac: --sync needs ALMANAC_CALDAV_URL' >&2; exit 2",
       "The calendar sync failed: --sync needs ALMANAC_CALDAV_URL"},
      {"failure without a word", "exit 1", "The calendar sync failed (status 1)."},
      {"CR LF and UTF-8", "printf 'almanac: sync: caf\\303\\251 \\033[2J down\\r\\n' >&2; exit 1",
       "The calendar sync failed: caf\x82 ?[2J down"},
      {"a line too long", "printf '%s\\n' " + long_reason + " >&2; exit 1",
       "The calendar sync failed: " + long_reason.substr(0, 500)},
      {"other status", "echo 'almanac: sync: odd' >&2; exit 3", ""},
      {"killed", "echo 'almanac: sync: half' >&2; kill -9 $$", ""},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    TestDisplay display;
    HostShell shell(display, "", program(dir, c.body));
    shell.start_sync();
    EXPECT_EQ(failure_once_ended(shell), c.told) << c.name;
    EXPECT_EQ(shell.sync_failure(), "") << c.name << ": told once";
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1) << c.name << ": no child of ours is left to reap";
    EXPECT_EQ(errno, ECHILD) << c.name;
  }
}

// The sync waits for the test's word, so that every look below happens while it runs.
TEST(SyncProcess, LooksWithoutWaitingAndStartsNoSecondSyncWhileOneRuns) {
  TempDirectory dir;
  TestDisplay display;
  const std::string go = dir.path() + "/go";
  HostShell shell(display, "",
                  program(dir,
                          "echo started >>\"$(dirname \"$0\")/starts\"\n"
                          "for i in $(seq 200); do [ -e '" +
                              go +
                              "' ] && break; sleep 0.05; done\n"
                              "echo 'almanac: sync: the server did not answer' >&2; exit 1\n"));
  shell.start_sync();
  for (int i = 0; i < 100 && !dir.exists("starts"); ++i) ::usleep(50'000);
  for (int look = 0; look < 3; ++look) {
    EXPECT_EQ(shell.sync_failure(), "");
    shell.start_sync();
  }
  EXPECT_EQ(dir.read("starts"), "started\n") << "one sync at a time";
  dir.write("go", "");
  EXPECT_EQ(failure_once_ended(shell), "The calendar sync failed: the server did not answer");
}

// A failure not yet told when a later sync succeeds is no longer true.
TEST(SyncProcess, ALaterSuccessTakesBackAFailureNotYetTold) {
  TempDirectory dir;
  TestDisplay display;
  const std::string fail = dir.path() + "/fail";
  HostShell shell(display, "",
                  program(dir,
                          "echo started >>\"$(dirname \"$0\")/starts\"\n"
                          "[ -e '" +
                              fail +
                              "' ] || exit 0\n"
                              "echo 'almanac: sync: the server did not answer' >&2; exit 1\n"));
  dir.write("fail", "");
  shell.start_sync();
  for (int i = 0; i < 100 && !dir.exists("starts"); ++i) ::usleep(50'000);
  ASSERT_EQ(::unlink(fail.c_str()), 0);
  // Each start while the first runs does nothing; the first after its end collects it and starts anew.
  for (int i = 0; i < 200 && dir.read("starts") != "started\nstarted\n"; ++i) {
    shell.start_sync();
    ::usleep(20'000);
  }
  ASSERT_EQ(dir.read("starts"), "started\nstarted\n");
  EXPECT_EQ(failure_once_ended(shell), "");
}

// The clock takes the password out of its environment, so that the programs it starts never see it;
// its own syncs are given it back, and keep the rest of the environment.
TEST(SyncProcess, EachSyncGetsTheVariablesItIsGivenBesidesTheProgramsOwn) {
  ::setenv("ALMANAC_TEST_KEPT", "kept", 1);
  ::setenv("ALMANAC_CALDAV_PASSWORD", "stale", 1);  // what is given wins
  const struct {
    std::vector<std::string> given;
    std::string told;
  } cases[] = {
      {{"ALMANAC_CALDAV_PASSWORD=s3cret pw"}, ""},
      {{}, "The calendar sync failed: password: stale"},
  };
  for (const auto& c : cases) {
    TempDirectory dir;
    TestDisplay display;
    HostShell shell(display, "",
                    program(dir,
                            "[ \"$ALMANAC_TEST_KEPT\" = kept ] || { echo 'almanac: sync: lost' >&2; exit 1; }\n"
                            "[ \"$ALMANAC_CALDAV_PASSWORD\" = 's3cret pw' ] && exit 0\n"
                            "echo \"almanac: sync: password: $ALMANAC_CALDAV_PASSWORD\" >&2; exit 1\n"),
                    c.given);
    shell.start_sync();
    EXPECT_EQ(failure_once_ended(shell), c.told) << c.given.size();
  }
  ::unsetenv("ALMANAC_TEST_KEPT");
  ::unsetenv("ALMANAC_CALDAV_PASSWORD");
}

// Ended, or ended and waiting for its parent (init here) to collect it.
bool has_ended(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string word, state;
  return !(stat >> word >> word >> state) || state == "Z";
}

// A sync that waits for ever (a password command's prompt that nobody answers) would hold back every
// later one: the start after its time is up stops it with what it started, and says so.
TEST(SyncProcess, ASyncThatRunsTooLongIsStoppedWithWhatItStartedAndTold) {
  TempDirectory dir;
  SyncProcess sync(program(dir, "sleep 60 &\necho $! >\"$(dirname \"$0\")/waiting\"\nwait\n"), {},
                   std::chrono::steady_clock::duration::zero());
  sync.start();
  for (int i = 0; i < 100 && dir.read("waiting").empty(); ++i) ::usleep(50'000);
  const std::string waiting = dir.read("waiting").substr(0, dir.read("waiting").find('\n'));
  ASSERT_FALSE(waiting.empty());
  EXPECT_EQ(sync.failure(), "");
  sync.start();
  std::string told;
  for (int i = 0; i < 200 && told.empty(); ++i, ::usleep(20'000)) told = sync.failure();
  EXPECT_EQ(told, "The calendar sync was stopped: it had run for 0 minutes without an end.");
  bool ended = false;
  for (int i = 0; i < 100 && !(ended = has_ended(waiting)); ++i) ::usleep(20'000);
  EXPECT_TRUE(ended) << "what the sync started runs on: " << waiting;
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

TEST(SyncProcess, AProgramThatCannotStartIsToldAndNoneIsQuiet) {
  TempDirectory dir;
  TestDisplay display;
  HostShell missing(display, "", dir.path() + "/gone");
  missing.start_sync();
  EXPECT_EQ(missing.sync_failure(), "The calendar sync could not be started (No such file or directory).");
  EXPECT_EQ(missing.sync_failure(), "");
  HostShell none(display);
  none.start_sync();
  EXPECT_EQ(none.sync_failure(), "");
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

}  // namespace
