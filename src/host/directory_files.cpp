#include "host/directory_files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "host/directory_entries.h"
#include "host/file_locks.h"
#include "host/file_places.h"

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr char end_of_file_byte = 26;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::size_t chunk = 65536;

// The user made the file read-only to keep it. Opening it for writing is the test for the user;
// root passes every access test, so for root the mode bits decide.
FileResult may_write(const struct stat& st) {
  if (::geteuid() == 0 && !(st.st_mode & 0222)) return FileResult::failed(EACCES);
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

// Copies the bytes of `from` in [begin, end) to the end of `to`. 0, or the errno.
int copy_bytes(int from, off_t begin, off_t end, int to) {
  char buffer[chunk];
  while (begin < end) {
    const ssize_t n = ::pread(from, buffer, static_cast<size_t>(std::min<off_t>(end - begin, chunk)), begin);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // shorter than it was a moment ago, under our lock
    if (const int error = write_all(to, {buffer, static_cast<size_t>(n)})) return error;
    begin += n;
  }
  return 0;
}

mode_t umask_now() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

mode_t create_mode(const OpenDirectory& directory) { return directory.shared() ? 0600 : 0666; }

// The name in the directory: an existing one in any case, else the name as given.
std::string name_in(const OpenDirectory& directory, std::string_view name) {
  std::string wanted(name);
  struct stat st {};
  if (name.find('/') != std::string_view::npos ||
      ::fstatat(directory.fd(), wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return wanted;
  std::string found = wanted;
  for_each_entry(directory, [&](const char* entry) {
    if (::strcasecmp(entry, wanted.c_str()) != 0) return true;
    found = entry;
    return false;
  });
  return found;
}

// The file that a new content goes over, locked when it exists, so that no other copy appends to
// it or replaces it until the new content is in its place.
OpenedFile lock_target(const OpenDirectory& directory, const std::string& name) {
  OpenedFile target = lock_data_file(directory, name, O_RDWR, 0);
  if (target.result.error == std::errc::no_such_file_or_directory && target.place.directory.is_open())
    target.result = {};
  else if (target.result) target.result = may_write(target.file.status());
  return target;
}

// Writes the content with `fill` to a temporary file beside the target and renames it over the
// target, so the target holds either its old or its new content, never a part.
FileResult write_over(const OpenedFile& target, const std::function<int(int fd)>& fill) {
  const OpenDirectory& dir = target.place.directory;
  remove_abandoned_temporaries(dir);
  const TemporaryFile temp = create_locked_temporary(dir);
  if (!temp.result) return temp.result;
  const int fd = temp.file.fd();
  const bool had_old = target.file.is_open();
  const struct stat& old = target.file.status();
  const mode_t mode = had_old ? (old.st_mode & 07777) : (create_mode(dir) & ~umask_now());
  // Only a privileged process may give the file back to its owner; others already own it.
  [[maybe_unused]] const int owner_kept = had_old ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
  int error = ::fchmod(fd, mode) == 0 ? fill(fd) : errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (!error && ::renameat(dir.fd(), temp.name.c_str(), dir.fd(), target.place.name.c_str()) != 0) error = errno;
  if (error) {
    ::unlinkat(dir.fd(), temp.name.c_str(), 0);
    return FileResult::failed(error);
  }
  dir.sync();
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

bool only_marks(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == end_of_file_byte; });
}

// Whether the file holds anything but end-of-file marks from `from` on. False on a read error too:
// the caller then meets the error itself.
bool text_from(int fd, off_t from) {
  char buffer[chunk];
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!only_marks({buffer, static_cast<size_t>(n)})) return true;
    from += n;
  }
}

// Where appended lines go: before the first end-of-file mark, since the readers stop there, or at
// the end; and what goes first so that they start a line of their own.
struct AppendPoint {
  int error = 0;
  off_t length = 0;
  std::string_view line_end_first;
  bool text_after_mark = false;  // the lines must be put between, not written over marks
};

AppendPoint append_point(int fd, off_t size) {
  AppendPoint point{0, size, "", false};
  char buffer[chunk];
  for (off_t from = 0; from < size;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, from);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {n < 0 ? errno : EIO, 0, "", false};
    if (const void* mark = std::memchr(buffer, end_of_file_byte, static_cast<size_t>(n))) {
      point.length = from + (static_cast<const char*>(mark) - buffer);
      point.text_after_mark = text_from(fd, point.length);
      break;
    }
    from += n;
  }
  char last = '\n';
  if (point.length > 0 && ::pread(fd, &last, 1, point.length - 1) != 1) return {errno ? errno : EIO, 0, "", false};
  // A line cut between its CR and LF gets its LF.
  point.line_end_first = last == '\n' ? "" : last == '\r' ? line_end.substr(1) : line_end;
  return point;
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
        after_mark_ = bytes;
        at_mark_ = true;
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

  bool cut() const { return cut_; }
  bool at_mark() const { return at_mark_; }
  // What followed the mark in the bytes last fed.
  std::string_view after_mark() const { return after_mark_; }

 private:
  void keep(std::string_view part) {
    if (pending_.size() + part.size() > longest_line) cut_ = true;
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
  bool cut_ = false;
  bool at_mark_ = false;
  std::string_view after_mark_;
};

// Hands the file's lines to `take`, from where the file is read next. With `whole`, fails where
// the lines would not give back the file: a line was cut, or text follows an end-of-file mark.
FileResult read_lines_from(int fd, const std::function<bool(std::string_view)>& take, bool whole = false) {
  LineSplitter lines(take);
  char buffer[chunk];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FileResult::failed(errno);
    if (n == 0) {
      lines.finish();
      break;
    }
    if (lines.feed({buffer, static_cast<size_t>(n)})) continue;
    if (whole && lines.at_mark() && (!only_marks(lines.after_mark()) || text_from(fd, ::lseek(fd, 0, SEEK_CUR))))
      return {FileFault::text_after_end_mark};
    break;
  }
  if (whole && lines.cut()) return {FileFault::line_too_long};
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

// Text after a mark stays where it is, behind the mark, so the new lines go in between: the file
// is written anew beside the old one, as a replacement is.
FileResult insert_before_mark(const OpenedFile& target, const AppendPoint& point, std::string_view text) {
  if (const FileResult r = may_write(target.file.status()); !r) return r;
  const int old = target.file.fd();
  const off_t size = target.file.status().st_size;
  return write_over(target, [&](int fd) {
    int error = copy_bytes(old, 0, point.length, fd);
    if (!error) error = write_all(fd, text);
    return error ? error : copy_bytes(old, point.length, size, fd);
  });
}

// The file the append goes to, locked: the one there, or a new one that this call made and that
// is still empty.
OpenedFile lock_for_append(const OpenDirectory& directory, const std::string& name, bool& created) {
  for (int attempt = 1;; ++attempt) {
    created = false;
    OpenedFile opened = lock_data_file(directory, name, O_RDWR | O_APPEND, 0);
    if (opened.result.error != std::errc::no_such_file_or_directory || !opened.place.directory.is_open()) return opened;
    const FilePlace& place = opened.place;
    OpenedFile made =
        lock_data_file(place.directory, place.name, O_RDWR | O_APPEND | O_CREAT | O_EXCL, create_mode(place.directory));
    // Another copy made it in the meantime: that one is appended to.
    if (made.result.error == std::errc::file_exists && attempt < 10) continue;
    // Another copy may have taken the lock between the making and the locking, and appended: then
    // the file is no longer this call's to remove.
    created = made.result && made.file.status().st_size == 0;
    return made;
  }
}

}  // namespace

DirectoryFiles::DirectoryFiles(std::string directory) : directory_(std::move(directory)) {
  if (directory_.empty()) directory_ = ".";
}

std::string DirectoryFiles::resolve(std::string_view name) const {
  OpenDirectory directory;
  if (!OpenDirectory::open(directory_, directory)) return directory_ + "/" + std::string(name);
  return directory_ + "/" + name_in(directory, name);
}

FileResult DirectoryFiles::for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  const OpenedFile opened = open_data_file(directory, name_in(directory, name), O_RDONLY, 0);
  if (!opened.result) return opened.result;
  return read_lines_from(opened.file.fd(), take);
}

FileResult DirectoryFiles::replace(std::string_view name, const std::vector<std::string>& lines) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  const OpenedFile target = lock_target(directory, name_in(directory, name));
  if (!target.result) return target.result;
  const std::string content = joined(lines);
  return write_over(target, [&](int fd) { return write_all(fd, content); });
}

// The lines are read under the lock that the rename ends, so that an append by another copy comes
// wholly before the read or wholly after the rename, and is kept.
FileResult DirectoryFiles::rewrite(std::string_view name,
                                   const std::function<void(std::vector<std::string>&)>& change) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  const OpenedFile target = lock_target(directory, name_in(directory, name));
  if (!target.result) return target.result;
  if (!target.file.is_open()) return FileResult::failed(ENOENT);
  std::vector<std::string> lines;
  const FileResult read = read_lines_from(
      target.file.fd(),
      [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
      },
      true);
  if (!read) return read;
  change(lines);
  const std::string content = joined(lines);
  return write_over(target, [&](int fd) { return write_all(fd, content); });
}

namespace {
// One write at the end of the locked file. A write that fails part way is taken back, and a file
// that lock_for_append made is removed again.
FileResult append_locked(const OpenedFile& target, bool created, const std::vector<std::string>& lines) {
  const OpenFile& file = target.file;
  if (const FileResult r = may_write(file.status()); !r) return r;
  const off_t size = file.status().st_size;
  const AppendPoint point = append_point(file.fd(), size);
  if (point.error) return FileResult::failed(point.error);
  const std::string text = std::string(point.line_end_first) + joined(lines);
  if (point.text_after_mark) return insert_before_mark(target, point, text);
  if (const int error = write_at_end(file.fd(), point, size, text)) {
    if (created) ::unlinkat(target.place.directory.fd(), target.place.name.c_str(), 0);
    return FileResult::failed(error);
  }
  if (created) target.place.directory.sync();
  return {};
}
}  // namespace

// Under the file's lock, so that copies appending or rewriting at the same time each keep their
// lines.
FileResult DirectoryFiles::append(std::string_view name, const std::vector<std::string>& lines) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  bool created = false;
  const OpenedFile target = lock_for_append(directory, name_in(directory, name), created);
  if (!target.result) return target.result;
  return append_locked(target, created, lines);
}

// The lock is taken before the read and held to the end of the write.
FileResult DirectoryFiles::append_after_reading(
    std::string_view name, const std::function<std::vector<std::string>(const std::vector<std::string>&)>& choose) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  bool created = false;
  const OpenedFile target = lock_for_append(directory, name_in(directory, name), created);
  if (!target.result) return target.result;
  std::vector<std::string> lines;
  FileResult result = read_lines_from(target.file.fd(), [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  std::vector<std::string> added;
  if (result) added = choose(lines);
  if (result && !added.empty()) return append_locked(target, created, added);
  if (created) ::unlinkat(target.place.directory.fd(), target.place.name.c_str(), 0);
  return result;
}

// A FIFO or a device under the name is left alone, like a file the user may not write. The name
// goes, not the file a link of the user's leads to.
FileResult DirectoryFiles::remove(std::string_view name) {
  OpenDirectory directory;
  if (const FileResult r = OpenDirectory::open(directory_, directory); !r) return r;
  const std::string found = name_in(directory, name);
  const OpenedFile opened = lock_data_file(directory, found, O_RDWR, 0);
  if (opened.result.error == std::errc::no_such_file_or_directory) return {};
  if (!opened.result) return opened.result;
  if (const FileResult r = may_write(opened.file.status()); !r) return r;
  if (::unlinkat(directory.fd(), found.c_str(), 0) != 0) return FileResult::failed(errno);
  return {};
}

void DirectoryFiles::remove_abandoned_temporaries() const {
  OpenDirectory directory;
  if (OpenDirectory::open(directory_, directory)) ::remove_abandoned_temporaries(directory);
}

bool DirectoryFiles::exists(std::string_view name) {
  OpenDirectory directory;
  if (!OpenDirectory::open(directory_, directory)) return false;
  struct stat st {};
  return ::fstatat(directory.fd(), name_in(directory, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

FileStamp DirectoryFiles::stamp(std::string_view name) {
  OpenDirectory directory;
  if (!OpenDirectory::open(directory_, directory)) return {};
  struct stat st {};
  if (::fstatat(directory.fd(), name_in(directory, name).c_str(), &st, 0) != 0) return {};
  const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
  return {true, static_cast<long long>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
          static_cast<unsigned long long>(st.st_ino)};
}

std::optional<std::string> make_directory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return std::nullopt;
  const int mkdir_error = errno;
  struct stat status {};
  if (mkdir_error == EEXIST && ::stat(path.c_str(), &status) == 0)
    return S_ISDIR(status.st_mode) ? std::nullopt : std::optional<std::string>("not a directory");
  if (mkdir_error == ENOENT) return "its parent directory is missing";
  return std::strerror(mkdir_error);
}

std::optional<std::string> shared_directory_notice(const std::string& path) {
  OpenDirectory directory;
  if (!OpenDirectory::open(path, directory) || !directory.shared()) return std::nullopt;
  std::error_code error;
  std::string shown = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) shown = path;
  if (shown.size() > 1 && shown.ends_with('/')) shown.pop_back();
  return shown + " is writable by others: own links only, new files 0600";
}
