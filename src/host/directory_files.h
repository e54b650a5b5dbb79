#pragma once
#include <optional>
#include <string>

#include "platform/files.h"

// Files in one directory of the host.
class DirectoryFiles : public FileSystem {
 public:
  explicit DirectoryFiles(std::string directory = ".");
  FileResult for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) override;
  FileResult replace(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult rewrite(std::string_view name, const std::function<void(std::vector<std::string>&)>& change) override;
  FileResult append(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult remove(std::string_view name) override;
  bool exists(std::string_view name) override;
  // The path of an existing file of that name in any case, else the path of the name as given.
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
