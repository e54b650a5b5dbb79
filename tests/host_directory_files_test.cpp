#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "host/directory_files.h"
#include "host/file_locks.h"
#include "support/system_call_stop.h"
#include "support/test_platform.h"

namespace {

using Lines = std::vector<std::string>;

class HostFiles : public ::testing::Test {
 protected:
  // Every entry of the directory, to see that no temporary file is left behind.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The temporary files of writes in the directory.
  std::set<std::string> temporaries() const {
    std::set<std::string> names;
    for (const auto& name : entries())
      if (name.starts_with(".almanac-")) names.insert(name);
    return names;
  }
  mode_t mode_of(const std::string& name) const {
    struct stat st {};
    ::stat((dir.path() + "/" + name).c_str(), &st);
    return st.st_mode & 07777;
  }

  TempDirectory dir;
  DirectoryFiles files{dir.path()};
};

TEST_F(HostFiles, ReadsLinesAsOldFilesHaveThem) {
  const std::string binary{"a\0b\x7f\xff\xcd", 6};
  const std::string longest(longest_line, 'x');
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"one\r\ntwo", {"one", "two"}},
      {"mixed\nends\r\n\rcr\n\nlast", {"mixed", "ends", "", "cr", "", "last"}},
      {"", {}},
      {"\r\n", {""}},
      {"cut after the cr\r", {"cut after the cr"}},
      {binary + "\r\n" + binary, {binary, binary}},
      // A byte 26 ends the file, also inside a line; what follows it is never read.
      {"one\r\n\x1a", {"one"}},
      {"one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"\x1a\r\nnothing\r\n", {}},
      // A byte-order mark before the first line only.
      {"\xEF\xBB\xBF"
       "03-01-2024\r\n\xEF\xBB\xBFx\r\n",
       {"03-01-2024", "\xEF\xBB\xBFx"}},
      {"\xEF\xBB\xBF", {""}},
      // Lines are cut at 64 KiB and the rest up to the line end skipped.
      {longest + "\n" + longest, {longest, longest}},
      {longest + "yyy\r\nnext\r\n", {longest, "next"}},
      {std::string(3 * longest_line + 5, 'z'), {std::string(longest_line, 'z')}},
      // Line ends split where the file is read in pieces of 64 KiB.
      {std::string(65535, 'y') + "\r\nz\r\n", {std::string(65535, 'y'), "z"}},
      {std::string(65535, 'y') + "\rz\r", {std::string(65535, 'y'), "z"}},
  };
  for (const auto& c : cases) {
    dir.write("notepad.dat", c.bytes);
    const auto [read, lines] = files.read_lines("notepad.dat");
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(lines, c.lines) << "bytes: " << c.bytes.substr(0, 40);
  }
}

TEST_F(HostFiles, ReaderStopsWhenItHasWhatItWants) {
  dir.write("almanac.dat", "first\r\nsecond\r\nthird\r\n");
  Lines seen;
  EXPECT_TRUE(files.for_each_line("almanac.dat", [&](std::string_view line) {
    seen.emplace_back(line);
    return line != "second";
  }));
  EXPECT_EQ(seen, (Lines{"first", "second"}));
  // A stop is no end of file: the unfinished last line is not handed over after it.
  dir.write("almanac.dat", "first\r\nsecond");
  seen.clear();
  EXPECT_TRUE(files.for_each_line("almanac.dat", [&](std::string_view line) {
    seen.emplace_back(line);
    return false;
  }));
  EXPECT_EQ(seen, Lines{"first"});
}

TEST_F(HostFiles, MissingFileCannotBeRead) {
  EXPECT_EQ(files.read_lines("alrm.dat").result.error, std::errc::no_such_file_or_directory);
  std::filesystem::create_directory(dir.path() + "/almanac.dat");
  EXPECT_EQ(files.read_lines("almanac.dat").result.error, std::errc::is_a_directory);
}

TEST_F(HostFiles, FindsNamesWhateverTheirCase) {
  dir.write("ALMANAC.DAT", "upper\r\n");
  dir.write("Jan.dat", "mixed\r\n");
  EXPECT_EQ(files.read_lines("almanac.dat").lines, Lines{"upper"});
  EXPECT_EQ(files.read_lines("JAN.DAT").lines, Lines{"mixed"});
  EXPECT_EQ(files.resolve("jan.dat"), dir.path() + "/Jan.dat");

  // Writers keep the existing file's name instead of adding a second one.
  ASSERT_TRUE(files.append("almanac.dat", {"added"}));
  EXPECT_EQ(dir.read("ALMANAC.DAT"), "upper\r\nadded\r\n");
  EXPECT_EQ(entries(), (Lines{"ALMANAC.DAT", "Jan.dat"}));

  // The exact name wins over another case.
  dir.write("jan.dat", "exact\r\n");
  EXPECT_EQ(files.read_lines("jan.dat").lines, Lines{"exact"});

  ASSERT_TRUE(files.remove("ALMANAC.dat"));
  EXPECT_FALSE(dir.exists("ALMANAC.DAT"));
}

TEST_F(HostFiles, NewFilesGetTheNameAsGivenAndCrLfLines) {
  ASSERT_TRUE(files.replace("alrm.dat", {"07:30:35", "E03-01-2024"}));
  EXPECT_EQ(dir.read("alrm.dat"), "07:30:35\r\nE03-01-2024\r\n");
  ASSERT_TRUE(files.append("almanac.dat", {"PORT=COM2:"}));
  EXPECT_EQ(dir.read("almanac.dat"), "PORT=COM2:\r\n");
  ASSERT_TRUE(files.replace("empty.dat", {}));
  EXPECT_EQ(dir.read("empty.dat"), "");
  EXPECT_EQ(entries(), (Lines{"almanac.dat", "alrm.dat", "empty.dat"}));
}

TEST_F(HostFiles, AppendKeepsOldBytesAndEndsAnUnfinishedLine) {
  const std::string old{"12-25(Christmas)\nL\xcd\0x", 20};
  const struct {
    std::string before, after;
  } cases[] = {
      {old, old + "\r\nnew\r\n"},
      {"first\r", "first\r\nnew\r\n"},
      {"first\n", "first\nnew\r\n"},
      // Trailing end-of-file bytes are taken off, so that the readers see the new line.
      {"first\r\n\x1a", "first\r\nnew\r\n"},
      {"first" + std::string(200, '\x1a'), "first\r\nnew\r\n"},
      {"\x1a", "new\r\n"},
  };
  for (const auto& c : cases) {
    dir.write("almanac.dat", c.before);
    ASSERT_TRUE(files.append("almanac.dat", {"new"}));
    EXPECT_EQ(dir.read("almanac.dat"), c.after);
  }
}

// Runs `work` in two child processes that start at the same moment, and waits for both; `work`
// gets the child's name and says whether all went well.
void run_two_programs_at_once(const std::function<bool(const std::string& who)>& work) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (const char* who : {"first", "second"}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char start;
      ::close(go[1]);
      if (::read(go[0], &start, 1) != 0) ::_exit(2);
      ::_exit(work(who) ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);  // both start at once
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// Two programs appending at once keep every line whole: each append is one write at the end.
TEST_F(HostFiles, ConcurrentAppendsKeepEveryLine) {
  dir.write("almanac.dat", "LDesk");  // both programs see the missing line end
  run_two_programs_at_once([&](const std::string& who) {
    for (int i = 0; i < 200; ++i)
      if (!files.append("almanac.dat", {"01-01(" + who + " " + std::to_string(i) + ")"})) return false;
    return true;
  });
  const auto [read, lines] = files.read_lines("almanac.dat");
  ASSERT_TRUE(read);
  ASSERT_EQ(lines.size(), 401u);
  EXPECT_EQ(lines[0], "LDesk");
  std::set<std::string> found(lines.begin() + 1, lines.end());
  for (const char* who : {"first", "second"})
    for (int i = 0; i < 200; ++i)
      EXPECT_EQ(found.count("01-01(" + std::string(who) + " " + std::to_string(i) + ")"), 1u);
}

// What to add is chosen from the lines as they are under the lock, so that a line the other program
// added a moment ago is seen: two programs adding the same lines at once add each once.
TEST_F(HostFiles, AppendsAfterReadingAddEachLineOnceFromTwoProgramsAtOnce) {
  run_two_programs_at_once([&](const std::string&) {
    for (int i = 0; i < 200; ++i) {
      const std::string line = "01-01(" + std::to_string(i) + ")";
      const FileResult added = files.append_after_reading("almanac.dat", [&](const Lines& there) {
        return std::find(there.begin(), there.end(), line) == there.end() ? Lines{line} : Lines{};
      });
      if (!added) return false;
    }
    return true;
  });
  const auto [read, lines] = files.read_lines("almanac.dat");
  ASSERT_TRUE(read);
  EXPECT_EQ(lines.size(), 200u);
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "01-01(" + std::to_string(i) + ")"), 1) << i;
}

TEST_F(HostFiles, AppendAfterReadingSeesWhatTheReadersSeeAndMakesAFileOnlyForLines) {
  Lines seen;
  const auto nothing = [&](const Lines& there) {
    seen = there;
    return Lines{};
  };
  ASSERT_TRUE(files.append_after_reading("notepad.dat", nothing));
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(entries().empty()) << "a file was made for no lines";

  dir.write("notepad.dat",
            "\xEF\xBB\xBF"
            "03-01-2024\nkeep\r*\x1a\x1a");
  ASSERT_TRUE(files.append_after_reading("notepad.dat", [&](const Lines& there) {
    seen = there;
    return Lines{"03-02-2024", "new", "*"};
  }));
  EXPECT_EQ(seen, (Lines{"03-01-2024", "keep", "*"}));
  EXPECT_EQ(dir.read("notepad.dat"),
            "\xEF\xBB\xBF"
            "03-01-2024\nkeep\r*\r\n03-02-2024\r\nnew\r\n*\r\n");
  ASSERT_TRUE(files.append_after_reading("alrm.dat", [](const Lines&) { return Lines{"03-01-2024"}; }));
  EXPECT_EQ(dir.read("alrm.dat"), "03-01-2024\r\n");

  bool chose = false;
  ASSERT_EQ(::symlink("/proc/self/mem", (dir.path() + "/almanac.dat").c_str()), 0);
  EXPECT_FALSE(files.append_after_reading("almanac.dat", [&](const Lines&) {
    chose = true;
    return Lines{"12-25"};
  }));
  EXPECT_FALSE(chose) << "lines were chosen from a file that could not be read";
}

TEST_F(HostFiles, ReplaceKeepsPermissions) {
  dir.write("notepad.dat", "old\r\n");
  ::chmod((dir.path() + "/notepad.dat").c_str(), 0640);
  ASSERT_TRUE(files.replace("notepad.dat", {"new"}));
  EXPECT_EQ(mode_of("notepad.dat"), 0640u);

  const mode_t mask = ::umask(022);
  ASSERT_TRUE(files.replace("fresh.dat", {"x"}));
  ::umask(mask);
  EXPECT_EQ(mode_of("fresh.dat"), 0644u);
}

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
  const std::string marked = "12-25(Christmas)\x1a\x1a";  // the append takes these off first
  dir.write("notepad.dat", old);
  dir.write("almanac.dat", marked);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const FileResult replaced = files.replace("notepad.dat", Lines(1000, "a note that will not fit"));
    const FileResult appended = files.append("notepad.dat", Lines(1000, "nor will this"));
    const FileResult after_marks = files.append("almanac.dat", Lines(1000, "nor this"));
    const FileResult created = files.append("alrm.dat", Lines(1000, "nor a new file"));
    const bool all_too_large =
        replaced.error == std::errc::file_too_large && appended.error == std::errc::file_too_large &&
        after_marks.error == std::errc::file_too_large && created.error == std::errc::file_too_large;
    ::_exit(all_too_large ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a write past the limit did not fail as too large";
  EXPECT_EQ(dir.read("notepad.dat"), old);
  EXPECT_EQ(dir.read("almanac.dat"), marked);
  EXPECT_EQ(entries(), (Lines{"almanac.dat", "notepad.dat"}));
}

std::size_t count_of(const Lines& lines, std::string_view line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Copy A adds a block of today's notes while copy B deletes today's notes: however the two meet,
// A's block is in the file afterwards, and every date line B saw is marked. A's start is spread over
// the time one deletion takes, so that in some runs it comes between B's read and B's rename.
TEST_F(HostFiles, AnAppendRacingADeletionOfTodaysNotesIsNeverLost) {
  constexpr int old_blocks = 20000;
  std::string notes;
  for (int i = 0; i < old_blocks; ++i) notes += "03-01-2024\r\nnote " + std::to_string(i) + "\r\n*\r\n";
  const auto mark_today = [](Lines& lines) {
    for (auto& line : lines)
      if (line == "03-01-2024") line = "Deleted 03-02-2024";
  };
  dir.write("notepad.dat", notes);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(files.rewrite("notepad.dat", mark_today));
  const auto one_deletion = std::chrono::steady_clock::now() - started;

  constexpr int runs = 20;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(run);
    dir.write("notepad.dat", notes);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const std::string added = "added in run " + std::to_string(run);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char start;
      ::close(go[1]);
      if (::read(go[0], &start, 1) != 0) ::_exit(2);
      std::this_thread::sleep_for(one_deletion * run / runs);
      ::_exit(files.append("notepad.dat", {"03-01-2024", added, "*"}) ? 0 : 1);
    }
    ::close(go[0]);
    ::close(go[1]);
    const FileResult deleted = files.rewrite("notepad.dat", mark_today);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(deleted) << deleted.reason();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto [read, lines] = files.read_lines("notepad.dat");
    ASSERT_TRUE(read);
    EXPECT_EQ(lines.size(), 3u * old_blocks + 3);
    EXPECT_EQ(count_of(lines, added), 1u) << "the added block is gone";
    // Marked with the others when it came first, else still today's.
    EXPECT_EQ(count_of(lines, "Deleted 03-02-2024") + count_of(lines, "03-01-2024"), old_blocks + 1u);
    EXPECT_GE(count_of(lines, "Deleted 03-02-2024"), static_cast<std::size_t>(old_blocks));
  }
}

TEST_F(HostFiles, RewriteChangesTheLinesItReads) {
  dir.write("notepad.dat", "03-01-2024\r\nkeep\n*\r\x1a\x1a");
  ASSERT_TRUE(files.rewrite("notepad.dat", [](Lines& lines) { lines.insert(lines.begin() + 1, "new"); }));
  EXPECT_EQ(dir.read("notepad.dat"), "03-01-2024\r\nnew\r\nkeep\r\n*\r\n");
  EXPECT_EQ(entries(), Lines{"notepad.dat"});

  bool changed = false;
  const auto change = [&](Lines&) { changed = true; };
  EXPECT_EQ(files.rewrite("alrm.dat", change).error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(dir.exists("alrm.dat"));
  ASSERT_EQ(::symlink("/proc/self/mem", (dir.path() + "/almanac.dat").c_str()), 0);
  EXPECT_EQ(files.rewrite("almanac.dat", change).error, std::errc::io_error);
  EXPECT_FALSE(changed) << "a file that was not read whole was changed";
}

// A byte 26 ends the file for the readers, wherever it stands. An append goes before it, so that the
// readers see the new lines; a rewrite, which writes back only what the readers see, refuses a file
// with text after it. Nothing is lost either way.
TEST_F(HostFiles, AnEndOfFileMarkInTheMiddle) {
  std::string far;  // past the first piece read
  for (int i = 0; i < 7000; ++i) far += "far away\r\n";
  const struct {
    std::string before, after_append;
    bool rewritable;
  } cases[] = {
      {"one\r\n\x1a"
       "after\r\n",
       "one\r\nnew\r\n\x1a"
       "after\r\n",
       false},
      {"one\r\n\x1a\x1a", "one\r\nnew\r\n", true},
      {"on\x1a"
       "e\r\n",
       "on\r\nnew\r\n\x1a"
       "e\r\n",
       false},
      {"\x1aold\r\n", "new\r\n\x1aold\r\n", false},
      {far + "\x1a" + far, far + "new\r\n\x1a" + far, false},
      {far + "\x1a\x1a", far + "new\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 12));
    dir.write("notepad.dat", c.before);
    bool changed = false;
    const FileResult rewritten = files.rewrite("notepad.dat", [&](Lines&) { changed = true; });
    EXPECT_EQ(static_cast<bool>(rewritten), c.rewritable);
    if (!c.rewritable) {
      EXPECT_EQ(rewritten.error, FileFault::text_after_end_mark);
      EXPECT_FALSE(changed);
      EXPECT_EQ(dir.read("notepad.dat"), c.before);
    }
    dir.write("notepad.dat", c.before);
    ASSERT_TRUE(files.append("notepad.dat", {"new"}));
    EXPECT_EQ(dir.read("notepad.dat"), c.after_append);
    EXPECT_EQ(files.read_lines("notepad.dat").lines.back(), "new");
    EXPECT_EQ(entries(), Lines{"notepad.dat"});
  }
}

// The reader cuts a line at 64 KiB; writing those lines back would lose the rest.
TEST_F(HostFiles, AFileWithALineTooLongIsNotRewritten) {
  const std::string notes = "03-01-2024\r\n" + std::string(70000, 'n') + "\r\n*\r\n";
  dir.write("notepad.dat", notes);
  bool changed = false;
  const FileResult rewritten = files.rewrite("notepad.dat", [&](Lines&) { changed = true; });
  EXPECT_EQ(rewritten.error, FileFault::line_too_long);
  EXPECT_EQ(rewritten.reason(), "A line is longer than 64 KiB");
  EXPECT_FALSE(changed);
  EXPECT_EQ(dir.read("notepad.dat"), notes);
  // A line of exactly 64 KiB is whole.
  dir.write("notepad.dat", std::string(longest_line, 'n') + "\r\n");
  EXPECT_TRUE(files.rewrite("notepad.dat", [](Lines&) {}));
}

// What a file holds without the end-of-file bytes at its end.
std::string without_end_marks(std::string bytes) {
  while (bytes.ends_with('\x1a')) bytes.pop_back();
  return bytes;
}

// An append killed at any of its steps leaves the old bytes, or the new lines (with, at most, the
// end-of-file bytes that were still to be cut off after them): never the old lines without their
// end-of-file bytes, nor part of the new lines.
TEST_F(HostFiles, AnAppendKilledAtAnyStepLeavesTheOldFileOrTheNew) {
  const struct {
    const char* name;
    long call;
  } steps[] = {{"fcntl", SYS_fcntl},         {"pwrite", SYS_pwrite64}, {"write", SYS_write},
               {"ftruncate", SYS_ftruncate}, {"fsync", SYS_fsync},     {"close", SYS_close}};
  const std::string befores[] = {"first\r\n\x1a", "first" + std::string(200, '\x1a'), "first\r\n", "first"};
  for (const std::string& before : befores) {
    dir.write("almanac.dat", before);
    ASSERT_TRUE(files.append("almanac.dat", {"new"}));
    const std::string after = dir.read("almanac.dat");
    bool killed_writing = false;
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(step.name) + " of " + std::to_string(before.size()) + " bytes");
      dir.write("almanac.dat", before);
      const int status = run_killed_at({step.call}, [&] { files.append("almanac.dat", {"new"}); });
      const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
      ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
      if (killed && (step.call == SYS_pwrite64 || step.call == SYS_write)) killed_writing = true;
      const std::string left = dir.read("almanac.dat");
      EXPECT_TRUE(left == before || without_end_marks(left) == after) << "left: " << without_end_marks(left);
    }
    EXPECT_TRUE(killed_writing) << "no kill came before the lines were written";
  }
}

// A replacement killed before its rename leaves its temporary file; the next start, replacement or
// rewrite in the directory removes it, but never the temporary file of a copy that is still writing.
TEST_F(HostFiles, TemporariesOfCutOffWritesGoButNotThoseOfARunningCopy) {
  const struct {
    const char* name;
    std::function<void(DirectoryFiles&)> clean;
  } cleaners[] = {
      {"start", [](DirectoryFiles& f) { f.remove_abandoned_temporaries(); }},
      {"replacement",
       [](DirectoryFiles& f) {
         ASSERT_TRUE(f.replace("alrm.dat", {"03-01-2024", "D"}));
       }},
      {"rewrite", [](DirectoryFiles& f) { ASSERT_TRUE(f.rewrite("notepad.dat", [](Lines&) {})); }},
  };
  const std::string notes = "03-01-2024\r\nkeep\r\n*\r\n";
  for (const auto& cleaner : cleaners) {
    SCOPED_TRACE(cleaner.name);
    dir.write("notepad.dat", notes);
    const int status =
        run_killed_at(rename_calls(), [&] { files.replace("notepad.dat", Lines(100000, "never renamed")); });
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::set<std::string> crashed = temporaries();
    ASSERT_EQ(crashed.size(), 1u);
    HeldAtSystemCall running(rename_calls(), [&] { files.replace("almanac.dat", {"PORT=COM2:"}); });
    ASSERT_TRUE(running.held());
    std::set<std::string> still_writing = temporaries();
    for (const auto& name : crashed) still_writing.erase(name);
    ASSERT_EQ(still_writing.size(), 1u);

    cleaner.clean(files);
    EXPECT_EQ(temporaries(), still_writing);
    EXPECT_EQ(dir.read("notepad.dat"), notes);
    // Once that copy is gone too, its temporary file is a leftover like the first.
    running.kill();
    cleaner.clean(files);
    EXPECT_EQ(temporaries(), std::set<std::string>{});
    EXPECT_FALSE(dir.exists("almanac.dat"));
  }
}

TEST_F(HostFiles, OnlyTemporaryFilesAreTakenForLeftovers) {
  const Lines kept = {".almanac-12345", ".almanac-1234567", ".almanac-12345.", "almanac-123456", ".almanac-ab_def"};
  for (const auto& name : kept) dir.write(name, "x");
  std::filesystem::create_directory(dir.path() + "/.almanac-Folder");
  ASSERT_EQ(::symlink("notepad.dat", (dir.path() + "/.almanac-Linked").c_str()), 0);
  dir.write("notepad.dat", "x");
  dir.write(".almanac-Ab3dE9", "a leftover");
  files.remove_abandoned_temporaries();
  Lines expected = kept;
  expected.insert(expected.end(), {".almanac-Folder", ".almanac-Linked", "notepad.dat"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(), expected);
}

// A FIFO, a device or a directory under a data file's name is a file that cannot be opened, and
// nothing waits on it.
TEST_F(HostFiles, OnlyRegularFilesAreReadOrWritten) {
  ASSERT_EQ(::mkfifo((dir.path() + "/alrm.dat").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir.path() + "/almanac.dat").c_str()), 0);
  std::filesystem::create_directory(dir.path() + "/notepad.dat");
  for (const char* name : {"alrm.dat", "almanac.dat", "notepad.dat"}) {
    SCOPED_TRACE(name);
    const auto expected = std::string(name) == "notepad.dat" ? std::make_error_code(std::errc::is_a_directory)
                                                             : std::error_code(FileFault::not_a_regular_file);
    int lines = 0;
    EXPECT_EQ(files.for_each_line(name, [&](std::string_view) { return ++lines < 5; }).error, expected);
    EXPECT_EQ(lines, 0);
    EXPECT_FALSE(files.append(name, {"x"}));
    EXPECT_FALSE(files.replace(name, {"x"}));
    EXPECT_EQ(files.rewrite(name, [](Lines&) {}).error, expected);
    EXPECT_EQ(files.remove(name).error, expected);
  }
  // A program reading the FIFO does not make it a file either.
  const int reader = ::open((dir.path() + "/alrm.dat").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(files.append("alrm.dat", {"x"}).error, FileFault::not_a_regular_file);
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(files.append("alrm.dat", {"x"}).reason(), "Not a regular file");
  struct stat st {};
  ASSERT_EQ(::lstat((dir.path() + "/alrm.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/almanac.dat"));
  EXPECT_EQ(entries(), (Lines{"almanac.dat", "alrm.dat", "notepad.dat"}));
}

// A disk that fails a read: the kernel answers EIO for the first bytes of a process's own memory.
// The reader reports it instead of an empty file.
TEST_F(HostFiles, ReadErrorIsAnError) {
  ASSERT_EQ(::symlink("/proc/self/mem", (dir.path() + "/notepad.dat").c_str()), 0);
  int lines = 0;
  const FileResult read = files.for_each_line("notepad.dat", [&](std::string_view) { return ++lines > 0; });
  EXPECT_EQ(read.error, std::errc::io_error);
  EXPECT_EQ(lines, 0);
  EXPECT_FALSE(files.read_lines("notepad.dat").result);
}

// A file the user may not write stays as it is; for root the mode bits decide.
TEST_F(HostFiles, ReadOnlyFilesStayUntouched) {
  const auto check_read_only = [](DirectoryFiles& files, TempDirectory& dir) {
    bool all_refused = true;
    for (const char* name : {"alrm.dat", "notepad.dat"}) {
      dir.write(name, "keep\r\n");
      ::chmod((dir.path() + "/" + name).c_str(), 0444);
    }
    all_refused &= files.replace("alrm.dat", {"new"}).error == std::errc::permission_denied;
    all_refused &= files.append("notepad.dat", {"new"}).error == std::errc::permission_denied;
    all_refused &= files.remove("notepad.dat").error == std::errc::permission_denied;
    for (const char* name : {"alrm.dat", "notepad.dat"}) all_refused &= dir.read(name) == "keep\r\n";
    // Readable all the same.
    all_refused &= files.read_lines("alrm.dat").lines == Lines{"keep"};
    return all_refused;
  };
  ::chmod(dir.path().c_str(), 0777);  // writable for whoever runs the check
  EXPECT_TRUE(check_read_only(files, dir)) << "as user " << ::geteuid();
  if (::geteuid() != 0) return;
  // As root the check above ran on the mode bits; an ordinary user meets the access test.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(check_read_only(files, dir) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "as user 65534";
}

// A shell or a command the program starts inherits none of the files it holds open.
TEST_F(HostFiles, EveryDescriptorIsClosedOnExec) {
  dir.write("notepad.dat", "x\r\n");
  OpenDirectory directory;
  ASSERT_TRUE(OpenDirectory::open(dir.path(), directory));
  const OpenedFile read = open_data_file(directory, "notepad.dat", O_RDONLY, 0);
  const OpenedFile locked = lock_data_file(directory, "notepad.dat", O_RDWR, 0);
  const OpenedFile made = open_data_file(directory, "new.dat", O_RDWR | O_CREAT, 0600);
  const TemporaryFile temporary = create_locked_temporary(directory);
  const OpenDirectory copy = directory.duplicate();
  const struct {
    const char* what;
    int fd;
  } opened[] = {
      {"directory", directory.fd()},     {"file read", read.file.fd()}, {"its directory", read.place.directory.fd()},
      {"file locked", locked.file.fd()}, {"file made", made.file.fd()}, {"temporary file", temporary.file.fd()},
      {"directory copy", copy.fd()}};
  for (const auto& o : opened) {
    ASSERT_GE(o.fd, 0) << o.what;
    EXPECT_TRUE(::fcntl(o.fd, F_GETFD) & FD_CLOEXEC) << o.what;
  }
}

TEST_F(HostFiles, TargetThatIsADirectoryFails) {
  std::filesystem::create_directory(dir.path() + "/alrm.dat");
  EXPECT_FALSE(files.replace("alrm.dat", {"07:30:35"}));
  EXPECT_FALSE(files.append("alrm.dat", {"07:30:35"}));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/alrm.dat"));
  EXPECT_EQ(entries(), Lines{"alrm.dat"});
}

TEST_F(HostFiles, MissingDirectoryFails) {
  DirectoryFiles nowhere(dir.path() + "/missing");
  EXPECT_FALSE(nowhere.replace("notepad.dat", {"x"}));
  EXPECT_FALSE(nowhere.append("notepad.dat", {"x"}));
  EXPECT_FALSE(nowhere.read_lines("notepad.dat").result);
}

TEST_F(HostFiles, RemoveSucceedsForMissingFiles) {
  EXPECT_TRUE(files.remove("notepad.dat"));
  dir.write("NOTEPAD.DAT", "x");
  EXPECT_TRUE(files.remove("notepad.dat"));
  EXPECT_EQ(entries(), Lines{});
}

TEST_F(HostFiles, AMissingDirectoryIsMadeButNeverItsParents) {
  const std::string made = dir.path() + "/almanac";
  EXPECT_EQ(make_directory(made), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_directory(made));
  EXPECT_EQ(make_directory(made), std::nullopt) << "one that is there";
  EXPECT_EQ(make_directory(dir.path() + "/typo/almanac"), "its parent directory is missing");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/typo"));
  dir.write("notes", "x");
  EXPECT_EQ(make_directory(dir.path() + "/notes"), "not a directory");
  EXPECT_EQ(make_directory(dir.path() + "/notes/almanac"), "Not a directory");
}

}  // namespace
