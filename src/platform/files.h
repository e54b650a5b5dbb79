#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Why a file operation failed, or nothing when it succeeded. The code is an errno value (generic
// category), or a FileFault, so that its message names the reason: "No space left on device".
struct FileResult {
  std::error_code error;

  explicit operator bool() const { return !error; }
  std::string reason() const { return error.message(); }
  static FileResult failed(int errno_value) { return {std::error_code(errno_value, std::generic_category())}; }
};

enum class FileFault {
  // A FIFO, a device or a socket under a data file's name: treated like a file that cannot be opened.
  not_a_regular_file = 1,
  // A symbolic link that belongs to neither the user nor root: never followed.
  link_of_another_user,
  // Another program held the file's lock for as long as a writer waits.
  in_use,
  // Rewriting would lose what the reader does not take: the rest of a line cut at longest_line, or
  // text after a byte 26 that ends the file for the readers.
  line_too_long,
  text_after_end_mark,
};
const std::error_category& file_fault_category();
inline std::error_code make_error_code(FileFault f) { return {static_cast<int>(f), file_fault_category()}; }
template <>
struct std::is_error_code_enum<FileFault> : std::true_type {};

// Lines are cut at this length; the rest of such a line, up to its end, is skipped.
inline constexpr std::size_t longest_line = 65536;

struct FileLines {
  FileResult result;
  std::vector<std::string> lines;  // empty when the file could not be read whole
};

// What a file's status says of its content: two equal stamps mean the file was not written between
// them, as far as the file system can tell.
struct FileStamp {
  bool exists = false;
  long long size = 0;
  long long modified_ns = 0;  // the content's last change
  long long changed_ns = 0;   // the status's last change (a rename over the file, a rewrite)
  unsigned long long inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// The data files in the program's directory. Names are found whatever their case; a new file gets
// the name as given. Only regular files are read or written. Lines are read with CR LF, LF or CR
// ends, a UTF-8 byte-order mark at the start skipped and a byte 26 ending the file; they are written
// with CR LF. A file that is replaced is written whole to a temporary file in the same directory and
// renamed over the old one; an append is one write at the end, taken back if it fails part way. So
// a crash or a full disk never leaves a file half written. Two copies of the program writing one
// file take turns, so neither loses the other's lines; a turn that does not come within a few seconds
// fails as in_use. A file the user may not write is not written, and a link that another user
// planted under a data file's name is never followed.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Hands the lines to `take` in order until it returns false, so a reader that has found what it
  // wants reads no further. Fails when the file cannot be opened (ENOENT when it is missing), or on
  // a read error, which ends the lines at once: a line that was being read is not handed over.
  virtual FileResult for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) = 0;
  // All lines, or the reason they could not all be read.
  FileLines read_lines(std::string_view name);
  virtual FileResult replace(std::string_view name, const std::vector<std::string>& lines) = 0;
  // Reads the file whole and replaces it with its lines as `change` leaves them, in one step that no
  // other copy's append or rewrite of the file comes between. Fails when the file is missing or
  // cannot be read whole (a read error, a line cut at longest_line, text after a byte 26), writing
  // nothing.
  virtual FileResult rewrite(std::string_view name, const std::function<void(std::vector<std::string>&)>& change) = 0;
  // Adds a missing line end to the old last line first; the lines go before a byte 26 that ends the
  // file for the readers.
  virtual FileResult append(std::string_view name, const std::vector<std::string>& lines) = 0;
  // Reads the lines and appends those that `choose` makes of them, in one step that no other copy's
  // append or rewrite of the file comes between, so that what one copy adds the other's `choose`
  // sees. A missing file reads as no lines and is made only when there is something to add. Fails
  // when the file cannot be read, writing nothing, or as append does.
  virtual FileResult append_after_reading(
      std::string_view name,
      const std::function<std::vector<std::string>(const std::vector<std::string>&)>& choose) = 0;
  // Removing a file that does not exist succeeds; a FIFO or a device under the name is not removed.
  virtual FileResult remove(std::string_view name) = 0;
  // Anything at all under the name, whatever its case: a file, a directory, a FIFO, a dangling link.
  virtual bool exists(std::string_view name) = 0;
  // The status of the file under the name, whatever its case, a link followed; not `exists` when none.
  virtual FileStamp stamp(std::string_view name) = 0;
};
