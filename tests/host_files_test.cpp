/*
 * Exercises DirectoryFiles against a real temporary directory: reading lines, finding names
 * whatever their case, appending, replacing and removing. Most tests put raw bytes in place
 * through TempDirectory, act through DirectoryFiles, and then look at the raw bytes again, so that
 * the class under test does not vouch for itself. Failures are provoked by missing directories, by
 * directories in the place of files and by a file size limit, and must leave the old contents and
 * no stray files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_platform.h"

namespace {

using Lines = std::vector<std::string>;

// Gives each test its own empty directory and a DirectoryFiles on it.
class HostFiles : public ::testing::Test {
 protected:
  // Every entry of the directory, to see that no temporary file is left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  mode_t mode_of(const std::string& name) const {
    // Zeroed first, so that a failed stat gives mode 0 and not a random value.
    struct stat st{};
    ::stat((dir.path() + "/" + name).c_str(), &st);
    // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
    return st.st_mode & 07777;
  }

  // Has to be declared before files, which is initialized from its path.
  TempDirectory dir;
  DirectoryFiles files{dir.path()};
};

TEST_F(HostFiles, ReadsLinesWhateverTheirEnds) {
  // The length is given because the second byte is a NUL, which would otherwise end the string.
  // None of these bytes, 0x1A included, may end a line or the file.
  const std::string binary{"a\0b\x1a\xff\xcd", 6};
  const std::string long_line(200000, 'x');
  // LF and CR LF both end a line, and a last line needs no end. An empty file has no lines, while
  // a lone line end gives one empty line. A CR inside a line stays, but one at the very end of the
  // file is dropped. In the last case the CR is byte 65536, the final one of the first piece, and
  // its LF opens the second.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"mixed\nends\r\n\r\nlast", {"mixed", "ends", "", "last"}},
      {"", {}},
      {"\r\n", {""}},
      {"lone\rcarriage\r\n", {"lone\rcarriage"}},
      {"cut after the cr\r", {"cut after the cr"}},
      {binary + "\r\n" + binary, {binary, binary}},
      {long_line + "\n" + long_line, {long_line, long_line}},
      // A line end split where the file is read in pieces of 64 KiB.
      {std::string(65535, 'y') + "\r\nz\r\n", {std::string(65535, 'y'), "z"}},
  };
  for (const auto& c : cases) {
    dir.write("notepad.dat", c.bytes);
    const auto lines = files.read_lines("notepad.dat");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, c.lines) << "bytes: " << c.bytes.substr(0, 40);
  }
}

// Returning false stops the reading after the line just delivered, so "second" is seen and "third"
// is not. Stopping early still counts as success.
TEST_F(HostFiles, ReaderStopsWhenItHasWhatItWants) {
  dir.write("almanac.dat", "first\r\nsecond\r\nthird\r\n");
  Lines seen;
  EXPECT_TRUE(files.for_each_line("almanac.dat", [&](std::string_view line) {
    seen.emplace_back(line);
    return line != "second";
  }));
  EXPECT_EQ(seen, (Lines{"first", "second"}));
}

TEST_F(HostFiles, MissingFileCannotBeRead) {
  EXPECT_FALSE(files.read_lines("alrm.dat").has_value());
  // A directory under the file's name must count as unreadable, not as an empty file.
  std::filesystem::create_directory(dir.path() + "/almanac.dat");
  EXPECT_FALSE(files.read_lines("almanac.dat").has_value());
}

TEST_F(HostFiles, FindsNamesWhateverTheirCase) {
  dir.write("ALMANAC.DAT", "upper\r\n");
  dir.write("Jan.dat", "mixed\r\n");
  EXPECT_EQ(files.read_lines("almanac.dat"), Lines{"upper"});
  EXPECT_EQ(files.read_lines("JAN.DAT"), Lines{"mixed"});
  EXPECT_EQ(files.resolve("jan.dat"), dir.path() + "/Jan.dat");

  // Writers keep the existing file's name instead of adding a second one.
  ASSERT_TRUE(files.append("almanac.dat", {"added"}));
  EXPECT_EQ(dir.read("ALMANAC.DAT"), "upper\r\nadded\r\n");
  EXPECT_EQ(entries(), (Lines{"ALMANAC.DAT", "Jan.dat"}));

  // The exact name wins over another case.
  dir.write("jan.dat", "exact\r\n");
  // Jan.dat and jan.dat now stand side by side, which takes a file system that tells case apart.
  EXPECT_EQ(files.read_lines("jan.dat"), Lines{"exact"});

  ASSERT_TRUE(files.remove("ALMANAC.dat"));
  EXPECT_FALSE(dir.exists("ALMANAC.DAT"));
}

TEST_F(HostFiles, NewFilesGetTheNameAsGivenAndCrLfLines) {
  ASSERT_TRUE(files.replace("alrm.dat", {"07:30:35", "E03-01-2024"}));
  EXPECT_EQ(dir.read("alrm.dat"), "07:30:35\r\nE03-01-2024\r\n");
  ASSERT_TRUE(files.append("almanac.dat", {"PORT=COM2:"}));
  EXPECT_EQ(dir.read("almanac.dat"), "PORT=COM2:\r\n");
  // An empty list still creates the file, with no bytes in it.
  ASSERT_TRUE(files.replace("empty.dat", {}));
  EXPECT_EQ(dir.read("empty.dat"), "");
  EXPECT_EQ(entries(), (Lines{"almanac.dat", "alrm.dat", "empty.dat"}));
}

// Old bytes stay as they are, bare LF included. An unfinished last line is closed with CR LF
// before the new lines, or the first of them would run on from it.
TEST_F(HostFiles, AppendKeepsOldBytesAndEndsAnUnfinishedLine) {
  const std::string old{"12-25(Christmas)\nL\xcd\0x", 20};
  dir.write("almanac.dat", old);
  ASSERT_TRUE(files.append("almanac.dat", {"PORT=COM1:", "01-01(New Year)"}));
  EXPECT_EQ(dir.read("almanac.dat"), old + "\r\nPORT=COM1:\r\n01-01(New Year)\r\n");

  // The file already ends in a CR, so only the LF is added.
  dir.write("cut.dat", "first\r");
  ASSERT_TRUE(files.append("cut.dat", {"second"}));
  EXPECT_EQ(dir.read("cut.dat"), "first\r\nsecond\r\n");
}

TEST_F(HostFiles, ReplaceKeepsPermissions) {
  dir.write("notepad.dat", "old\r\n");
  ::chmod((dir.path() + "/notepad.dat").c_str(), 0640);
  ASSERT_TRUE(files.replace("notepad.dat", {"new"}));
  EXPECT_EQ(mode_of("notepad.dat"), 0640u);

  // The mode of a new file depends on the umask, so it is fixed here: 0666 without 022 is 0644.
  // The umask belongs to the whole process and is put back afterwards.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(files.replace("fresh.dat", {"x"}));
  ::umask(mask);
  EXPECT_EQ(mode_of("fresh.dat"), 0644u);
}

// Renaming a new file over the name would turn the link into a plain file and leave its target
// old, so the target is what must change.
TEST_F(HostFiles, ReplaceThroughALinkKeepsTheLink) {
  TempDirectory elsewhere;
  elsewhere.write("notes", "old\r\n");
  const std::string link = dir.path() + "/notepad.dat";
  ASSERT_EQ(::symlink((elsewhere.path() + "/notes").c_str(), link.c_str()), 0);
  ASSERT_TRUE(files.replace("notepad.dat", {"new"}));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(elsewhere.read("notes"), "new\r\n");
}

TEST_F(HostFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
  // A file too large for the process's size limit stands in for a full disk; it runs in a child
  // because the limit cannot be lifted again without privilege.
  const std::string old = "03-01-2024\r\nkeep me\r\n*\r\n";
  dir.write("notepad.dat", old);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 4096 bytes returns an error and does not kill the child.
    // The replacement needs 1000 lines of 26 bytes, 26000 in all, and so cannot fit.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool replaced = files.replace("notepad.dat", Lines(1000, "a note that will not fit"));
    const bool appended = files.append("notepad.dat", Lines(1000, "nor will this"));
    ::_exit(replaced || appended ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit status to look at.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a write past the limit reported success";
  // Holds for the append as well: whatever part of it reached the file must be gone again.
  EXPECT_EQ(dir.read("notepad.dat"), old);
  EXPECT_EQ(entries(), Lines{"notepad.dat"});
}

TEST_F(HostFiles, TargetThatIsADirectoryFails) {
  std::filesystem::create_directory(dir.path() + "/alrm.dat");
  EXPECT_FALSE(files.replace("alrm.dat", {"07:30:35"}));
  EXPECT_FALSE(files.append("alrm.dat", {"07:30:35"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/alrm.dat"));
  EXPECT_EQ(entries(), Lines{"alrm.dat"});
}

// The writers must not create the directory on their own.
TEST_F(HostFiles, MissingDirectoryFails) {
  DirectoryFiles nowhere(dir.path() + "/missing");
  EXPECT_FALSE(nowhere.replace("notepad.dat", {"x"}));
  EXPECT_FALSE(nowhere.append("notepad.dat", {"x"}));
  EXPECT_FALSE(nowhere.read_lines("notepad.dat").has_value());
}

// Success means that the file is absent afterwards, whether or not it was there before, and
// whatever the case of its name.
TEST_F(HostFiles, RemoveSucceedsForMissingFiles) {
  EXPECT_TRUE(files.remove("notepad.dat"));
  dir.write("NOTEPAD.DAT", "x");
  EXPECT_TRUE(files.remove("notepad.dat"));
  EXPECT_EQ(entries(), Lines{});
}

}  // namespace
