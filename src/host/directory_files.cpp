#include "host/directory_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "host/directory_entries.h"
#include "host/file_locks.h"

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr char end_of_file_byte = 26;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The user made the file read-only to keep it. Root passes every access test, so for root the
// mode bits decide.
FileResult may_write(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) ? FileResult{} : FileResult::failed(EACCES);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return FileResult::failed(errno);
  return {};
}

// 0, or the errno of the write that failed. At the file's end, or at `offset` when one is given.
int write_all(int fd, std::string_view data, off_t offset = -1) {
  while (!data.empty()) {
    const ssize_t n =
        offset < 0 ? ::write(fd, data.data(), data.size()) : ::pwrite(fd, data.data(), data.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
    if (offset >= 0) offset += n;
  }
  return 0;
}

void sync_directory(const std::string& dir) {
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Follows a symbolic link so that the file it names is replaced, not the link.
std::string real_target(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that a new content goes over, locked when it exists, so that no other copy appends to
// it or replaces it until the new content is in its place.
struct Target {
  FileResult result;
  std::string path;
  OpenFile old;  // not open when there is no file yet
};

Target lock_target(const std::string& path) {
  Target target{{}, real_target(path), {}};
  auto [result, file] = lock_current_file(target.path, O_RDONLY);
  if (result.error == std::errc::no_such_file_or_directory) return target;
  target.result = result ? may_write(target.path, file.status()) : result;
  target.old = std::move(file);
  return target;
}

// Writes the content to a temporary file beside the target and renames it over the target, so the
// target holds either its old or its new content, never a part.
FileResult write_over(const Target& target, std::string_view content) {
  const std::string dir = directory_of(target.path);
  remove_abandoned_temporaries(dir);
  const TemporaryFile temp = create_locked_temporary(dir);
  if (!temp.result) return temp.result;
  const int fd = temp.file.fd();
  const bool had_old = target.old.fd() >= 0;
  const struct stat& old = target.old.status();
  const mode_t mode = had_old ? (old.st_mode & 07777) : new_file_mode();
  // Only a privileged process may give the file back to its owner; others already own it.
  [[maybe_unused]] const int owner_kept = had_old ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
  int error = ::fchmod(fd, mode) == 0 ? write_all(fd, content) : errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error && ::rename(temp.path.c_str(), target.path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.path.c_str());
    return FileResult::failed(error);
  }
  sync_directory(dir);
  return {};
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += line_end;
  }
  return text;
}

// What goes before appended lines so that they start a line of their own and come before an
// end-of-file mark: the missing end of the last line, and how long the file is without its
// trailing bytes 26 (left there by old editors; the readers stop at them).
struct AppendPoint {
  off_t length;
  std::string_view line_end_first;
};

AppendPoint append_point(int fd, off_t size) {
  char tail[4096];
  off_t length = size;
  std::string_view bytes;
  // Back over the end-of-file bytes to the last byte of text: a read or two, however long the file.
  while (length > 0) {
    const off_t from = std::max<off_t>(0, length - static_cast<off_t>(sizeof tail));
    const ssize_t n = ::pread(fd, tail, static_cast<size_t>(length - from), from);
    if (n <= 0) return {size, line_end};
    bytes = std::string_view(tail, static_cast<size_t>(n));
    while (!bytes.empty() && bytes.back() == end_of_file_byte) bytes.remove_suffix(1);
    length = from + static_cast<off_t>(bytes.size());
    if (!bytes.empty()) break;
  }
  if (length == 0 || bytes.ends_with('\n')) return {length, ""};
  // A line cut between its CR and LF gets its LF.
  return {length, bytes.ends_with('\r') ? line_end.substr(1) : line_end};
}

// Splits bytes into lines: CR LF, LF and CR end a line, a byte 26 ends the file, a byte-order mark
// before the first line is skipped, and a line is cut at longest_line.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<bool(std::string_view)>& take) : take_(take) {}

  // False once the reader wants no more lines or the file has ended.
  bool feed(std::string_view bytes) {
    while (!bytes.empty()) {
      if (lf_may_follow_) {
        lf_may_follow_ = false;
        if (bytes.front() == '\n') {
          bytes.remove_prefix(1);
          continue;
        }
      }
      const size_t end = bytes.find_first_of(std::string_view("\r\n\x1a", 3));
      keep(bytes.substr(0, end));
      if (end == std::string_view::npos) return true;
      const char mark = bytes[end];
      bytes.remove_prefix(end + 1);
      if (mark == end_of_file_byte) {
        finish();
        return false;
      }
      lf_may_follow_ = mark == '\r';
      if (!hand_over()) return false;
    }
    return true;
  }

  // A last line without its end still counts.
  void finish() {
    if (!pending_.empty()) hand_over();
  }

 private:
  void keep(std::string_view part) {
    if (pending_.size() < longest_line) pending_.append(part.substr(0, longest_line - pending_.size()));
  }
  bool hand_over() {
    std::string_view line = pending_;
    while (first_ && line.starts_with(byte_order_mark)) line.remove_prefix(byte_order_mark.size());
    first_ = false;
    const bool more = take_(line);
    pending_.clear();
    return more;
  }

  const std::function<bool(std::string_view)>& take_;
  std::string pending_;  // the start of a line whose end has not been read yet
  bool lf_may_follow_ = false;
  bool first_ = true;
};

// Hands the file's lines to `take`, from where the file is read next.
FileResult read_lines_from(int fd, const std::function<bool(std::string_view)>& take) {
  LineSplitter lines(take);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileResult::failed(errno);
    if (n == 0) break;
    if (!lines.feed({buffer, static_cast<size_t>(n)})) return {};
  }
  lines.finish();
  return {};
}

// The text goes where the old text ends in one write, over the end-of-file bytes after it, if any,
// which are cut off only afterwards: a kill at any moment leaves the old lines or the new ones (a
// byte 26 still after the new lines ends the file for the readers). 0, or the errno of what failed,
// once the old bytes are back.
int write_at_end(int fd, const AppendPoint& point, off_t size, std::string_view text) {
  const bool over_marks = point.length < size;
  // An O_APPEND write would go after the marks, whatever the offset.
  const int flags = ::fcntl(fd, F_GETFL);
  int error = over_marks && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0) ? errno : 0;
  if (!error) error = write_all(fd, text, over_marks ? point.length : -1);
  const off_t end = point.length + static_cast<off_t>(text.size());
  if (!error && end < size && ::ftruncate(fd, end) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (error) {
    // The marks first, so that whatever is left after them is behind the end of the file.
    if (over_marks)
      write_all(fd, std::string(static_cast<size_t>(size - point.length), end_of_file_byte), point.length);
    ::ftruncate(fd, size);
  }
  return error;
}

}  // namespace

DirectoryFiles::DirectoryFiles(std::string directory) : directory_(std::move(directory)) {
  if (directory_.empty()) directory_ = ".";
}

std::string DirectoryFiles::resolve(std::string_view name) const {
  std::string given = directory_ + "/" + std::string(name);
  if (path_exists(given) || name.find('/') != std::string_view::npos) return given;
  const std::string wanted(name);
  std::string found = given;
  for_each_entry(directory_, [&](const char* entry) {
    if (::strcasecmp(entry, wanted.c_str()) != 0) return true;
    found = directory_ + "/" + entry;
    return false;
  });
  return found;
}

FileResult DirectoryFiles::for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) {
  const Opened opened = open_regular_file(resolve(name), O_RDONLY);
  if (!opened.result) return opened.result;
  return read_lines_from(opened.file.fd(), take);
}

FileResult DirectoryFiles::replace(std::string_view name, const std::vector<std::string>& lines) {
  const Target target = lock_target(resolve(name));
  if (!target.result) return target.result;
  return write_over(target, joined(lines));
}

// The lines are read under the lock that the rename ends, so that an append by another copy comes
// wholly before the read or wholly after the rename, and is kept.
FileResult DirectoryFiles::rewrite(std::string_view name,
                                   const std::function<void(std::vector<std::string>&)>& change) {
  const Target target = lock_target(resolve(name));
  if (!target.result) return target.result;
  if (target.old.fd() < 0) return FileResult::failed(ENOENT);
  std::vector<std::string> lines;
  const FileResult read = read_lines_from(target.old.fd(), [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  if (!read) return read;
  change(lines);
  return write_over(target, joined(lines));
}

// One write at the end of the file, under the file's lock, so that copies appending or rewriting
// at the same time each keep their lines. A write that fails part way is taken back.
FileResult DirectoryFiles::append(std::string_view name, const std::vector<std::string>& lines) {
  const std::string path = resolve(name);
  Opened opened = lock_current_file(path, O_RDWR | O_APPEND);
  const bool created = opened.result.error == std::errc::no_such_file_or_directory;
  if (created) opened = lock_current_file(path, O_RDWR | O_APPEND | O_CREAT);
  if (!opened.result) return opened.result;
  const OpenFile& file = opened.file;
  if (!created)
    if (auto r = may_write(path, file.status()); !r) return r;
  const off_t size = file.status().st_size;
  const AppendPoint point = append_point(file.fd(), size);
  if (const int error = write_at_end(file.fd(), point, size, std::string(point.line_end_first) + joined(lines)))
    return FileResult::failed(error);
  if (created) sync_directory(directory_of(path));
  return {};
}

// A FIFO or a device under the name is left alone, like a file the user may not write.
FileResult DirectoryFiles::remove(std::string_view name) {
  const std::string path = resolve(name);
  const Opened opened = lock_current_file(path, O_RDONLY);
  if (opened.result.error == std::errc::no_such_file_or_directory) return {};
  if (!opened.result) return opened.result;
  if (auto r = may_write(path, opened.file.status()); !r) return r;
  if (::unlink(path.c_str()) != 0) return FileResult::failed(errno);
  return {};
}

void DirectoryFiles::remove_abandoned_temporaries() const { ::remove_abandoned_temporaries(directory_); }

bool DirectoryFiles::exists(std::string_view name) { return path_exists(resolve(name)); }

std::optional<std::string> make_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
  const int mkdir_error = errno;
  struct stat status {};
  if (mkdir_error == EEXIST && ::stat(path.c_str(), &status) == 0)
    return S_ISDIR(status.st_mode) ? std::nullopt : std::optional<std::string>("not a directory");
  if (mkdir_error == ENOENT) return "its parent directory is missing";
  return std::strerror(mkdir_error);
}
