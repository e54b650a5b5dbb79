// A data file whose lock another process holds: every writer gives up after a few seconds with
// in_use and leaves the file as it was, and the wait ends the program at Ctrl-C or SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/directory_files.h"
#include "platform/shutdown.h"
#include "support/test_platform.h"

namespace {

using Lines = std::vector<std::string>;

// A second process that holds the file's lock until it is told to let go, or for `hold` at most.
class LockHolder {
 public:
  LockHolder(const std::string& path, std::chrono::milliseconds hold) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      if (::write(ready[1], "x", 1) != 1) ::_exit(1);
      std::this_thread::sleep_for(hold);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    holding_ = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

const std::string notes = "03-01-2024\r\nBuy milk\r\n*\r\n";

const struct {
  const char* name;
  std::function<FileResult(DirectoryFiles&)> write;
} writers[] = {
    {"append",
     [](DirectoryFiles& f) {
       return f.append("notepad.dat", {"03-01-2024", "x", "*"});
     }},
    {"rewrite", [](DirectoryFiles& f) { return f.rewrite("notepad.dat", [](Lines& lines) { lines.clear(); }); }},
    {"replace", [](DirectoryFiles& f) { return f.replace("notepad.dat", {"x"}); }},
    {"remove", [](DirectoryFiles& f) { return f.remove("notepad.dat"); }},
};

TEST(HeldLock, EveryWriterGivesUpAndWritesNothing) {
  TempDirectory dir;
  dir.write("notepad.dat", notes);
  const LockHolder holder(dir.path() + "/notepad.dat", std::chrono::minutes(1));
  ASSERT_TRUE(holder.holding());
  // All at once, so that the test waits for one deadline, not four.
  std::vector<std::future<FileResult>> results;
  for (const auto& writer : writers)
    results.push_back(std::async(std::launch::async, [&] {
      DirectoryFiles files(dir.path());
      return writer.write(files);
    }));
  for (std::size_t i = 0; i < results.size(); ++i)
    EXPECT_EQ(results[i].get().error, FileFault::in_use) << writers[i].name;
  EXPECT_EQ(dir.read("notepad.dat"), notes);
  // Reading needs no lock.
  DirectoryFiles files(dir.path());
  EXPECT_EQ(files.read_lines("notepad.dat").lines.size(), 3u);
}

TEST(HeldLock, AWriterGoesOnWhenTheHolderLetsGoInTime) {
  TempDirectory dir;
  dir.write("notepad.dat", notes);
  const LockHolder holder(dir.path() + "/notepad.dat", std::chrono::milliseconds(300));
  ASSERT_TRUE(holder.holding());
  DirectoryFiles files(dir.path());
  ASSERT_TRUE(files.append("notepad.dat", {"03-01-2024", "Call Ann", "*"}));
  EXPECT_EQ(dir.read("notepad.dat"), notes + "03-01-2024\r\nCall Ann\r\n*\r\n");
}

// The child is the program: SIGTERM is noted as the terminal's handler notes it, and ending
// exits with a status of its own. Reaching the end of the wait instead exits with 0.
TEST(HeldLock, TheWaitFollowsResizesAndEndsAtSigterm) {
  TempDirectory dir;
  dir.write("notepad.dat", notes);
  const LockHolder holder(dir.path() + "/notepad.dat", std::chrono::minutes(1));
  ASSERT_TRUE(holder.holding());
  int chores[2];
  ASSERT_EQ(::pipe(chores), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGTERM, [](int signal) { note_shutdown_signal(signal); });
    set_wait_chore([&] { [[maybe_unused]] const auto n = ::write(chores[1], "c", 1); });
    set_shutdown_action([](int signal) { ::_exit(signal == SIGTERM ? 42 : 43); });
    DirectoryFiles files(dir.path());
    files.append("notepad.dat", {"never"});
    ::_exit(0);
  }
  ::close(chores[1]);
  char chore = 0;
  ASSERT_EQ(::read(chores[0], &chore, 1), 1) << "the wait's chore did not run";
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(chores[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42) << "the wait ran to its end instead of ending at SIGTERM";
  EXPECT_EQ(dir.read("notepad.dat"), notes);
}

}  // namespace
