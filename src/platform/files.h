#pragma once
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
  // All lines, or nothing when the file cannot be opened. A read error part way returns the lines
  // read before it, as if the file had ended there.
  virtual std::optional<std::vector<std::string>> read_lines(std::string_view name) = 0;
  virtual bool replace(std::string_view name, const std::vector<std::string>& lines) = 0;
  virtual bool append(std::string_view name, const std::vector<std::string>& lines) = 0;
  // Removing a file that does not exist succeeds.
  virtual bool remove(std::string_view name) = 0;
};

// Files in one directory of the host.
class DirectoryFiles : public FileSystem {
 public:
  explicit DirectoryFiles(std::string directory = ".");
  std::optional<std::vector<std::string>> read_lines(std::string_view name) override;
  bool replace(std::string_view name, const std::vector<std::string>& lines) override;
  bool append(std::string_view name, const std::vector<std::string>& lines) override;
  bool remove(std::string_view name) override;
  // The path of an existing file of that name in any case, else the path of the name as given.
  std::string resolve(std::string_view name) const;

 private:
  std::string directory_;
};
