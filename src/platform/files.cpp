/*
 * Gives file faults an error category with readable messages, and collects a file's lines through
 * for_each_line.
 */
#include "platform/files.h"

namespace {

class FileFaultCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file"; }
  std::string message(int code) const override {
    switch (static_cast<FileFault>(code)) {
      case FileFault::not_a_regular_file: return "Not a regular file";
      case FileFault::link_of_another_user: return "A link of another user";
      case FileFault::in_use: return "In use by another program";
      case FileFault::line_too_long: return "A line is longer than 64 KiB";
      case FileFault::text_after_end_mark: return "Text after an end-of-file mark";
    }
    return "Unknown fault";
  }
};

}  // namespace

const std::error_category& file_fault_category() {
  // Error codes compare categories by address, so all of them must share this one instance.
  static const FileFaultCategory category;
  return category;
}

FileLines FileSystem::read_lines(std::string_view name) {
  FileLines read;
  read.result = for_each_line(name, [&](std::string_view line) {
    read.lines.emplace_back(line);
    return true;
  });
  // A failure partway drops the lines already collected, so a caller never takes part of a file
  // for the whole.
  if (!read.result) read.lines.clear();
  return read;
}
