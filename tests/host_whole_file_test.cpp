// The file an export is written to, named on the command line: written whole, and through the user's
// own link rather than over it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/whole_file.h"
#include "support/test_platform.h"

namespace {
std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(WholeFile, WrittenWholeAndThroughTheUsersOwnLink) {
  namespace fs = std::filesystem;
  enum class Link { none, relative, absolute };
  struct Case {
    const char* what;
    Link link;  // out.ics itself, or a link to synced/cal.ics
    bool target_exists;
  };
  const Case cases[] = {
      {"a new file", Link::none, false},
      {"a file replaced", Link::none, true},
      {"a link to a file", Link::relative, true},
      {"a link to a file still to be made", Link::relative, false},
      {"a link by its full path", Link::absolute, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    const fs::path root = dir.path();
    fs::create_directory(root / "synced");
    const fs::path name = root / "out.ics";
    const fs::path target = c.link == Link::none ? name : root / "synced/cal.ics";
    if (c.target_exists) std::ofstream(target) << "old";
    if (c.link == Link::relative) fs::create_symlink("synced/cal.ics", name);
    if (c.link == Link::absolute) fs::create_symlink(target, name);
    ASSERT_TRUE(write_whole_file(name.string(), "BEGIN:VCALENDAR\r\n"));
    EXPECT_EQ(contents(target), "BEGIN:VCALENDAR\r\n");
    EXPECT_EQ(fs::is_symlink(name), c.link != Link::none) << "the link stays";
    for (const auto& entry : fs::recursive_directory_iterator(root))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".almanac-")) << entry.path();
  }
}

// Another user's link (planted in a shared folder, say) is not followed: the file it leads to stays as
// it was, and the name becomes the user's own file.
TEST(WholeFile, AnotherUsersLinkIsReplacedNotFollowed) {
  namespace fs = std::filesystem;
  TempDirectory dir;
  const fs::path root = dir.path();
  std::ofstream(root / "victim") << "old";
  fs::create_symlink(root / "victim", root / "out.ics");
  if (::lchown((root / "out.ics").c_str(), 12345, 12345) != 0) GTEST_SKIP() << "giving a link away needs root";
  ASSERT_TRUE(write_whole_file((root / "out.ics").string(), "BEGIN:VCALENDAR\r\n"));
  EXPECT_EQ(contents(root / "victim"), "old");
  EXPECT_FALSE(fs::is_symlink(root / "out.ics"));
  EXPECT_EQ(contents(root / "out.ics"), "BEGIN:VCALENDAR\r\n");
}

TEST(WholeFile, ADirectoryIsRefused) {
  TempDirectory dir;
  const FileResult written = write_whole_file(dir.path(), "x");
  EXPECT_FALSE(written);
  EXPECT_EQ(written.reason(), "Is a directory");
}
}  // namespace
