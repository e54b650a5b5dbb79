#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The data files in the program's directory. Names are found whatever their case; a new file gets
// the name as given. Lines are read with CR LF or LF ends and written with CR LF. A file that is
// replaced or appended to is written whole to a temporary file in the same directory and renamed
// over the old one, so a crash or a full disk never leaves it half written.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Hands the lines to `take` in order until it returns false, so a reader that has found what it
  // wants reads no further. False when the file cannot be opened; a read error part way ends the
  // lines as if the file had ended there.
  virtual bool for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) = 0;
  // All lines, or nothing when the file cannot be opened.
  std::optional<std::vector<std::string>> read_lines(std::string_view name);
  virtual bool replace(std::string_view name, const std::vector<std::string>& lines) = 0;
  virtual bool append(std::string_view name, const std::vector<std::string>& lines) = 0;
  // Removing a file that does not exist succeeds.
  virtual bool remove(std::string_view name) = 0;
};

// Files in one directory of the host.
class DirectoryFiles : public FileSystem {
 public:
  explicit DirectoryFiles(std::string directory = ".");
  bool for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) override;
  bool replace(std::string_view name, const std::vector<std::string>& lines) override;
  bool append(std::string_view name, const std::vector<std::string>& lines) override;
  bool remove(std::string_view name) override;
  // The path of an existing file of that name in any case, else the path of the name as given.
  std::string resolve(std::string_view name) const;

 private:
  std::string directory_;
};
