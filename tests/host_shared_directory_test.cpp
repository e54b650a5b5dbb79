// A data directory that others can write to: links another user planted there are refused, the
// user's own links still work, and new files are the user's alone. The tests run as root, which
// makes up the users: the victim works in a child process with the victim's uid.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/directory_files.h"
#include "support/test_platform.h"

namespace {

using Lines = std::vector<std::string>;

// Each number also serves as the group id in run_as and in the chown and lchown calls. Root is the
// third party in the cases, as owner of some of the directories.
constexpr uid_t victim = 65534;
constexpr uid_t other_user = 65533;

// Runs in the parent, which is still root and so can read the victim's 0600 file. A file that
// cannot be opened gives an empty string, which equals none of the expected texts.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's exit status: what `work` returned, or 100 when the child could not become the user.
int run_as(uid_t uid, const std::function<int()>& work) {
  // Only the child gives up root; the parent keeps it to set up the next case and inspect the
  // outcome.
  const pid_t child = ::fork();
  if (child == 0) {
    // The groups go before the uid, because a process that is no longer root may not change them.
    // Setting real, effective and saved ids together leaves no way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
      ::_exit(100);
    ::_exit(work());
  }
  int status = 0;
  // A child killed by a signal also gives -1, which no exit status can equal, so a crash fails the
  // caller's comparison.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct Operation {
  const char* name;
  std::function<FileResult(DirectoryFiles&)> run;
  std::string target_after;  // what the victim's own file holds after it, when the link is followed
};

// Must stay above operations, whose initializer concatenates it: globals in one file are
// initialized in order of definition.
const std::string secret = "my own notes\r\n";

const Operation operations[] = {
    {"read",
     [](DirectoryFiles& files) {
       const FileLines read = files.read_lines("notepad.dat");
       return read.result;
     },
     secret},
    {"append", [](DirectoryFiles& files) { return files.append("notepad.dat", {"planted"}); }, secret + "planted\r\n"},
    {"rewrite",
     [](DirectoryFiles& files) {
       return files.rewrite("notepad.dat", [](Lines& lines) { lines.push_back("planted"); });
     },
     secret + "planted\r\n"},
    {"replace", [](DirectoryFiles& files) { return files.replace("notepad.dat", {"planted"}); }, "planted\r\n"},
};

class SharedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make up a second user";
    ::chmod(root.path().c_str(), 0755);
    std::filesystem::create_directory(shared);
    std::filesystem::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), victim, victim), 0);
    ::chmod(own.c_str(), 0700);
  }
  // Root writes the file and then hands it over, so each case starts with a 0600 file of the
  // victim's.
  void put_own_file(const std::string& bytes) const {
    root.write("own/notes", bytes);
    ::chown(target.c_str(), victim, victim);
    ::chmod(target.c_str(), 0600);
  }

  // Declared first because the paths below are built from it, and members are initialized in
  // declaration order.
  TempDirectory root;
  const std::string shared = root.path() + "/shared";
  const std::string own = root.path() + "/own";
  const std::string target = own + "/notes";
  const std::string link = shared + "/notepad.dat";
};

TEST_F(SharedDirectory, LinksAreFollowedOnlyWhenTheyAreTheUsers) {
  // Linux can itself refuse another user's link in a sticky world-writable directory, but not in a
  // plain 0777 one, where the refusal must come from DirectoryFiles.
  for (const mode_t mode : {01777, 0777}) {
    for (const uid_t link_owner : {victim, other_user}) {
      for (const Operation& operation : operations) {
        SCOPED_TRACE(std::string(operation.name) + (mode == 01777 ? " in 1777" : " in 0777") +
                     (link_owner == victim ? ", the user's link" : ", another user's link"));
        // Removes the link, not its target; symlink would fail on a name that still exists.
        std::filesystem::remove(link);
        ::chmod(shared.c_str(), mode);
        put_own_file(secret);
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        // lchown changes the link's own owner; chown would follow it and give the target away.
        ASSERT_EQ(::lchown(link.c_str(), link_owner, link_owner), 0);
        const int status = run_as(victim, [&] {
          DirectoryFiles files(shared);
          const FileResult result = operation.run(files);
          if (result) return 0;
          // Status 2 keeps any other failure from passing as the expected refusal.
          return result.error == FileFault::link_of_another_user ? 1 : 2;
        });
        const bool followed = link_owner == victim;
        EXPECT_EQ(status, followed ? 0 : 1);
        EXPECT_EQ(contents(target), followed ? operation.target_after : secret);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link itself was replaced";
        // The user's own file keeps its owner and mode; the new content went beside it.
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, victim);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // The one entry allowed is the link, so a leftover temporary file would make it two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1) << "a file was left";
      }
    }
  }
}

// A link of another user further along the way (here: the directory the user's own link names)
// is refused the same way.
TEST_F(SharedDirectory, ALinkOfAnotherUserOnTheWayIsRefused) {
  ::chmod(shared.c_str(), 01777);
  put_own_file(secret);
  const std::string folder = shared + "/folder";
  ASSERT_EQ(::symlink(own.c_str(), folder.c_str()), 0);
  ASSERT_EQ(::lchown(folder.c_str(), other_user, other_user), 0);
  // The path runs notepad.dat, folder, own/notes. The first link and the final file are the
  // victim's, so checking only those would miss the foreign link between them.
  ASSERT_EQ(::symlink("folder/notes", link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), victim, victim), 0);
  const int status = run_as(victim, [&] {
    DirectoryFiles files(shared);
    return files.append("notepad.dat", {"planted"}).error == FileFault::link_of_another_user ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(contents(target), secret);
}

TEST_F(SharedDirectory, NewFilesThereAreTheUsersAlone) {
  // Write permission for group or others brings 0600; otherwise the mode is 0644, which is 0666
  // less umask 022.
  const struct {
    mode_t directory_mode;
    uid_t directory_owner;
    mode_t file_mode;  // under umask 022
  } cases[] = {
      {01777, 0, 0600}, {0777, 0, 0600}, {0775, victim, 0600}, {0755, victim, 0644}, {0700, victim, 0644},
  };
  for (const auto& c : cases) {
    // The trace prints the mode in decimal: 01777 shows as 1023.
    SCOPED_TRACE(c.directory_mode);
    // Starts empty so that both files are really created, since an existing file could keep its
    // earlier mode.
    std::filesystem::remove_all(shared);
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), c.directory_mode);
    ::chown(shared.c_str(), c.directory_owner, c.directory_owner);
    const int status = run_as(victim, [&] {
      ::umask(022);
      DirectoryFiles files(shared);
      // Covers both ways a file comes into being: append to a missing name and replace of a
      // missing name.
      return files.append("notepad.dat", {"x"}) && files.replace("alrm.dat", {"x"}) ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    for (const char* name : {"notepad.dat", "alrm.dat"}) {
      struct stat st {};
      ASSERT_EQ(::stat((shared + "/" + name).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.file_mode) << name;
    }
  }
}

TEST_F(SharedDirectory, IsToldAtStart) {
  // A notice is due when group or others may write, as with 0770, or when the owner is neither the
  // user nor root, as with 0755 of other_user.
  const struct {
    mode_t mode;
    uid_t owner;
    bool told;
  } cases[] = {
      {01777, 0, true},      {0777, 0, true},       {0770, victim, true}, {0755, other_user, true},
      {0755, victim, false}, {0700, victim, false}, {0755, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " of " + std::to_string(c.owner));
    ::chmod(shared.c_str(), c.mode);
    ::chown(shared.c_str(), c.owner, c.owner);
    const int status = run_as(victim, [&] {
      const auto notice = shared_directory_notice(shared);
      if (!notice) return 0;
      // Status 2 means a notice with different wording, so the exact text is checked too.
      return *notice == shared + " is writable by others: own links only, new files 0600" ? 1 : 2;
    });
    EXPECT_EQ(status, c.told ? 1 : 0);
  }
}

}  // namespace
