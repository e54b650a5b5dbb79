#pragma once
#include <optional>
#include <string>

#include "platform/files.h"

// Files in one directory of the host. A symbolic link under a data file's name is followed only
// when it belongs to the user or to root; a replacement or rewrite of the user's own link goes
// beside the file it leads to, so the link stays. In a directory that others can write to, new
// files are made for the user alone (mode 0600).
class DirectoryFiles : public FileSystem {
 public:
  explicit DirectoryFiles(std::string directory = ".");
  FileResult for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) override;
  FileResult replace(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult rewrite(std::string_view name, const std::function<void(std::vector<std::string>&)>& change) override;
  FileResult append(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult append_after_reading(
      std::string_view name,
      const std::function<std::vector<std::string>(const std::vector<std::string>&)>& choose) override;
  FileResult remove(std::string_view name) override;
  bool exists(std::string_view name) override;
  FileStamp stamp(std::string_view name) override;
  // For messages: the path of an existing file of that name in any case, else of the name as given.
  std::string resolve(std::string_view name) const;
  // The temporary files that writes cut off by a crash or a kill left in the directory; a running
  // copy's are kept. Every replacement does this in the directory it writes to.
  void remove_abandoned_temporaries() const;

 private:
  std::string directory_;
};

// Makes sure a directory is there: a missing one is created, but never its parents, so that a
// mistyped path is refused rather than built. Returns why it cannot be used, or nothing.
std::optional<std::string> make_directory(const std::string& path);

// One line for the user when others than the user (and root) can write to the data directory,
// like a team's folder or one under /tmp: what the program does to keep the user's files safe there
// (only links of the user or root are followed, new files are mode 0600), short enough that the line
// fits 80 columns beside a path of 16 characters.
std::optional<std::string> shared_directory_notice(const std::string& path);
