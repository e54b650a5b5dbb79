/*
 * Supplies the error category for names that are not regular files, and a whole-file read built on
 * the line-by-line one.
 */
#include "platform/files.h"

namespace {

class FileFaultCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int) const override { return "Not a regular file"; }
};

}  // namespace

const std::error_category& file_fault_category() {
  // One shared instance is needed because error codes compare their categories by address.
  static const FileFaultCategory category;
  return category;
}

FileLines FileSystem::read_lines(std::string_view name) {
  FileLines read;
  read.result = for_each_line(name, [&](std::string_view line) {
    read.lines.emplace_back(line);
    return true;
  });
  // Lines gathered before a read error are dropped, so part of a file cannot pass for the whole.
  if (!read.result) read.lines.clear();
  return read;
}
