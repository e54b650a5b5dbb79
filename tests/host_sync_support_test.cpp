// The host's parts of the calendar sync: the state file, the password command and the HTTP client's
// refusal to send a password in the clear.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/http_client.h"
#include "host/password_command.h"
#include "host/sync_state_file.h"
#include "support/environment_variable.h"
#include "support/test_platform.h"

namespace fs = std::filesystem;

namespace {
// The mask drops the file type bits and keeps the permissions. The struct starts zeroed, so a path
// that cannot be read gives 0, which matches neither 0700 nor 0600 below.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SyncStateFileTest, IsPrivateReplacedWholeAndLockedForOneSyncAtATime) {
  TempDirectory home;
  fs::create_directory(home.path() + "/data");
  // This parent is then opened to 0755, so the 0700 expected further down has to be set on the
  // almanac directory itself.
  fs::create_directories(home.path() + "/state");
  ::chmod((home.path() + "/state").c_str(), 0755);
  EnvironmentVariable xdg("XDG_STATE_HOME", home.path() + "/state");
  std::string path;
  {
    // The roundabout spelling names the same directory as the plain one used later; both must
    // reach one state and one lock.
    OpenedSyncState opened = open_sync_state("https://h/c/", home.path() + "/data/../data");
    ASSERT_EQ(opened.problem, "");
    EXPECT_EQ(opened.text, "");
    EXPECT_EQ(opened.directory, fs::canonical(home.path() + "/data").string());
    path = opened.file->path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(home.path() + "/state/almanac"));
    EXPECT_EQ(mode_of(home.path() + "/state/almanac"), 0700u);
    ASSERT_TRUE(opened.file->save("first"));
    ASSERT_TRUE(opened.file->save("second"));
    EXPECT_EQ(mode_of(path), 0600u);

    // The first state is still open in this scope, so the same collection and directory are
    // refused, while another collection gets a file and a lock of its own.
    const OpenedSyncState second = open_sync_state("https://h/c/", home.path() + "/data", 0);
    EXPECT_EQ(second.problem, "another sync of this collection and directory is running");
    const OpenedSyncState other = open_sync_state("https://h/other/", home.path() + "/data", 0);
    EXPECT_EQ(other.problem, "");
    EXPECT_NE(other.file->path(), path);
  }
  // Leaving the block destroyed the first state, which frees its lock for this opening.
  const OpenedSyncState again = open_sync_state("https://h/c/", home.path() + "/data", 0);
  ASSERT_EQ(again.problem, "");
  EXPECT_EQ(again.text, "second");
  // Lock files stay behind and are not counted. The other collection never saved, so only the
  // first one's state file is expected.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(home.path() + "/state/almanac"))
    files += entry.path().extension() != ".lock";
  EXPECT_EQ(files, 1) << "no temporary file is left beside the state";
}

TEST(PasswordCommandTest, RunsThroughNoShellAndTakesTheFirstLine) {
  TempDirectory dir;
  // Three of the commands below would create this file if a shell read their semicolon, pipe or
  // backquotes.
  const std::string marker = dir.path() + "/ran";
  // Words are split at runs of spaces and quotes are ordinary characters: echo gets 'a and b' as
  // two arguments and joins them with one space. printf itself turns its backslash n into a line
  // end, so the first case prints two lines.
  const struct {
    std::string command;
    std::string password, problem;
  } cases[] = {
      {"printf s3cret\\nsecond", "s3cret", ""},
      {"  echo   'a b'  ", "'a b'", ""},
      {"echo $HOME;touch " + marker, "$HOME;touch " + marker, ""},
      {"echo x|touch " + marker, "x|touch " + marker, ""},
      {"echo `touch " + marker + "`", "`touch " + marker + "`", ""},
      {"false", "", "the password command false failed"},
      {"/bin/false", "", "the password command false failed"},  // named without its folder once it ran
      {"printf \\n", "", "the password command printf printed no password"},
      {"/no/such/program", "", "the password command /no/such/program could not be started"},
      {"   ", "", "the password command is empty"},
  };
  for (const auto& c : cases) {
    const PasswordAnswer answer = run_password_command(c.command);
    EXPECT_EQ(answer.password, c.password) << c.command;
    EXPECT_EQ(answer.problem, c.problem) << c.command;
  }
  EXPECT_FALSE(fs::exists(marker)) << "a shell ran";
}

// A process that has ended, though it may wait for init to reap it.
bool ended(pid_t pid) {
  // Waits up to 5 seconds (500 times 10 ms), well under the 30 seconds the sleeps would last by
  // themselves.
  for (int tries = 0; tries < 500; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The state letter follows the program's name in parentheses: in "42 (sleep) Z" the match is
    // at 9 and the letter at 11.
    const auto state = text.find(") ");
    if (state != std::string::npos && text[state + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PasswordCommandTest, ACommandThatDoesNotEndIsStoppedWithAllItStarted) {
  TempDirectory dir;
  const std::string script = dir.path() + "/ask", started = dir.path() + "/started";
  // Each script leaves a sleep behind and records its pid. In the second, a password already
  // printed must still be dropped at the time limit; in the third, the end of the output comes
  // while the command still runs, so it must not pass for the command's end.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"silent", "sleep 30 &\necho $! >" + started + "\nwait\n"},
      {"a password, then no end", "sleep 30 &\necho $! >" + started + "\necho s3cret\nwait\n"},
      {"its output closed, then no end", "sleep 30 >/dev/null &\necho $! >" + started + "\nexec >&-\nwait\n"},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out(script);
      out << "#!/bin/sh\n" << c.body;
    }
    ::chmod(script.c_str(), 0755);
    const PasswordAnswer answer = run_password_command(script, std::chrono::seconds(1));
    EXPECT_EQ(answer.password, "") << c.what;
    EXPECT_EQ(answer.problem, "the password command ask did not end within 1 second") << c.what;
    std::ifstream pid_file(started);
    pid_t pid = 0;
    ASSERT_TRUE(pid_file >> pid) << c.what << ": the command did not start its child";
    EXPECT_TRUE(ended(pid)) << c.what << ": what the command started still runs";
    // Otherwise a later script that failed to start its child could pass on this case's pid.
    fs::remove(started);
  }
}

TEST(PasswordCommandTest, ASignalThatEndsTheSyncEndsTheCommandToo) {
  TempDirectory dir;
  const std::string script = dir.path() + "/ask", started = dir.path() + "/started";
  {
    std::ofstream out(script);
    // The pid is written aside and renamed into place, so the polling test never reads half a
    // number.
    out << "#!/bin/sh\nsleep 30 &\necho $! >" << started << ".new\nmv " << started << ".new " << started << "\nwait\n";
  }
  ::chmod(script.c_str(), 0755);
  const pid_t sync = ::fork();
  ASSERT_GE(sync, 0);
  if (sync == 0) {
    run_password_command(script, std::chrono::seconds(30));
    // Leaves at once, so the forked copy never goes on into the rest of the test run.
    std::_Exit(0);
  }
  pid_t pid = 0;
  for (int tries = 0; tries < 1000 && pid == 0; ++tries) {
    std::ifstream pid_file(started);
    if (!(pid_file >> pid)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(sync, SIGTERM);
  // The child is signalled and reaped before any assertion can return, even when no pid appeared.
  int status = 0;
  ::waitpid(sync, &status, 0);
  ASSERT_NE(pid, 0) << "the command did not start its child";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(ended(pid)) << "what the command started still runs";
}

TEST(CurlHttpTest, NeverSendsAPasswordOverPlainHttpToAnotherMachine) {
  CurlHttp http({"alice", "s3cret", ""});
  // Names under .invalid never resolve, so no real machine is contacted. Status 0 comes with a
  // failed lookup too; only the failure text shows that the request was refused.
  const HttpResponse response = http.send({"PROPFIND", "http://calendar.invalid/alice/", {}, ""});
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(response.failure, "credentials go only over https, or over http to this machine");
  // Without credentials, the request goes (and finds no such host).
  CurlHttp anonymous({"", "", ""});
  const HttpResponse open = anonymous.send({"GET", "http://calendar.invalid/", {}, ""});
  EXPECT_EQ(open.status, 0);
  EXPECT_NE(open.failure, "credentials go only over https, or over http to this machine");
  EXPECT_NE(open.failure, "");
}
}  // namespace
