#include "host/directory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr char end_of_file_byte = 26;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

FileResult regular_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return FileResult::failed(EISDIR);
  return {FileFault::not_a_regular_file};
}

// The user made the file read-only to keep it. Root passes every access test, so for root the
// mode bits decide.
FileResult may_write(const std::string& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) ? FileResult{} : FileResult::failed(EACCES);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return FileResult::failed(errno);
  return {};
}

// Non-blocking, so that a FIFO or a device under the name is found out by fstat before anything
// waits on it.
constexpr int open_flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

struct OpenFile {
  int fd = -1;
  FileResult result;
  struct stat st {};
};

OpenFile open_regular(const std::string& path, int flags) {
  OpenFile file;
  file.fd = ::open(path.c_str(), flags | open_flags, 0666);
  if (file.fd < 0 || ::fstat(file.fd, &file.st) != 0) {
    file.result = FileResult::failed(errno);
  } else {
    file.result = regular_file(file.st);
  }
  if (!file.result && file.fd >= 0) {
    ::close(file.fd);
    file.fd = -1;
  }
  return file;
}

// 0, or the errno of the write that failed.
int write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<size_t>(n));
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

// Writes the content to a temporary file beside the target and renames it over the target, so the
// target holds either its old or its new content, never a part.
FileResult write_replacing(const std::string& path, std::string_view content) {
  const std::string target = real_target(path);
  struct stat old {};
  const bool had_old = ::stat(target.c_str(), &old) == 0;
  if (!had_old && errno != ENOENT) return FileResult::failed(errno);
  if (had_old) {
    if (auto r = regular_file(old); !r) return r;
    if (auto r = may_write(target, old); !r) return r;
  }
  const std::string dir = directory_of(target);
  std::string temp = dir + "/.almanac-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return FileResult::failed(errno);
  const mode_t mode = had_old ? (old.st_mode & 07777) : new_file_mode();
  // Only a privileged process may give the file back to its owner; others already own it.
  [[maybe_unused]] const int owner_kept = had_old ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
  int error = ::fchmod(fd, mode) == 0 ? write_all(fd, content) : errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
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

}  // namespace

DirectoryFiles::DirectoryFiles(std::string directory) : directory_(std::move(directory)) {
  if (directory_.empty()) directory_ = ".";
}

std::string DirectoryFiles::resolve(std::string_view name) const {
  std::string given = directory_ + "/" + std::string(name);
  if (exists(given) || name.find('/') != std::string_view::npos) return given;
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory_.c_str()));
  if (!dir) return given;
  const std::string wanted(name);
  while (const dirent* entry = ::readdir(dir.get())) {
    if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) return directory_ + "/" + entry->d_name;
  }
  return given;
}

FileResult DirectoryFiles::for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) {
  const OpenFile file = open_regular(resolve(name), O_RDONLY);
  if (!file.result) return file.result;
  FdCloser closer{file.fd};
  LineSplitter lines(take);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileResult::failed(errno);
    if (n == 0) break;
    if (!lines.feed({buffer, static_cast<size_t>(n)})) return {};
  }
  lines.finish();
  return {};
}

FileResult DirectoryFiles::replace(std::string_view name, const std::vector<std::string>& lines) {
  return write_replacing(resolve(name), joined(lines));
}

// One write at the end of the file (O_APPEND), so that programs appending at the same time each
// keep their lines; the lock makes them take turns at mending the old end. A write that fails part
// way is cut back off.
FileResult DirectoryFiles::append(std::string_view name, const std::vector<std::string>& lines) {
  const std::string path = resolve(name);
  OpenFile file = open_regular(path, O_RDWR | O_APPEND);
  const bool created = file.result.error == std::errc::no_such_file_or_directory;
  if (created) file = open_regular(path, O_RDWR | O_APPEND | O_CREAT);
  if (!file.result) return file.result;
  FdCloser closer{file.fd};
  if (!created)
    if (auto r = may_write(path, file.st); !r) return r;
  ::flock(file.fd, LOCK_EX);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return FileResult::failed(errno);
  const AppendPoint point = append_point(file.fd, st.st_size);
  const std::string text = std::string(point.line_end_first) + joined(lines);
  int error = point.length < st.st_size && ::ftruncate(file.fd, point.length) != 0 ? errno : 0;
  if (!error) error = write_all(file.fd, text);
  if (!error && ::fsync(file.fd) != 0) error = errno;
  if (error) {
    // Back to the old bytes, the end-of-file marks included.
    if (::ftruncate(file.fd, point.length) == 0 && point.length < st.st_size)
      write_all(file.fd, std::string(static_cast<size_t>(st.st_size - point.length), end_of_file_byte));
    return FileResult::failed(error);
  }
  if (created) sync_directory(directory_of(path));
  return {};
}

FileResult DirectoryFiles::remove(std::string_view name) {
  const std::string path = resolve(name);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FileResult{} : FileResult::failed(errno);
  if (S_ISREG(st.st_mode))
    if (auto r = may_write(path, st); !r) return r;
  if (::unlink(path.c_str()) != 0) return FileResult::failed(errno);
  return {};
}
