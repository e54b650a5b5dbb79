#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::string_view line_end = "\r\n";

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

// The whole content of a file; nothing when it cannot be opened. A read error ends the content
// where it happened.
std::optional<std::string> read_bytes(const std::string& path, int* open_errno = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (open_errno) *open_errno = errno;
    return std::nullopt;
  }
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (open_errno) *open_errno = EISDIR;
    return std::nullopt;
  }
  std::string content;
  if (st.st_size > 0) content.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      content.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return content;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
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
bool write_replacing(const std::string& path, std::string_view content) {
  const std::string target = real_target(path);
  const std::string dir = directory_of(target);
  std::string temp = dir + "/.almanac-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  struct stat old;
  const bool had_old = ::stat(target.c_str(), &old) == 0;
  const mode_t mode = had_old ? (old.st_mode & 07777) : new_file_mode();
  // Only a privileged process may give the file back to its owner; others already own it.
  [[maybe_unused]] const int owner_kept = had_old ? ::fchown(fd, old.st_uid, old.st_gid) : 0;
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return true;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += line_end;
  }
  return text;
}

}  // namespace

DirectoryFiles::DirectoryFiles(std::string directory) : directory_(std::move(directory)) {
  if (directory_.empty()) directory_ = ".";
}

std::string DirectoryFiles::resolve(std::string_view name) const {
  const std::string given = directory_ + "/" + std::string(name);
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

std::optional<std::vector<std::string>> FileSystem::read_lines(std::string_view name) {
  std::vector<std::string> lines;
  if (!for_each_line(name, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
      }))
    return std::nullopt;
  return lines;
}

bool DirectoryFiles::for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) {
  const int fd = ::open(resolve(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return false;
  std::string pending;  // the start of a line whose end has not been read yet
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view chunk(buffer, static_cast<size_t>(n));
    for (size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      std::string_view line = chunk.substr(0, end);
      if (!pending.empty()) {
        pending.append(line);
        line = pending;
      }
      if (line.ends_with('\r')) line.remove_suffix(1);
      const bool more = take(line);
      pending.clear();
      if (!more) return true;
    }
    pending.append(chunk);
  }
  // A last line without its end still counts; so does one cut between its CR and LF.
  if (!pending.empty()) {
    std::string_view line = pending;
    if (line.ends_with('\r')) line.remove_suffix(1);
    take(line);
  }
  return true;
}

bool DirectoryFiles::replace(std::string_view name, const std::vector<std::string>& lines) {
  return write_replacing(resolve(name), joined(lines));
}

bool DirectoryFiles::append(std::string_view name, const std::vector<std::string>& lines) {
  const std::string path = resolve(name);
  int open_errno = 0;
  auto content = read_bytes(path, &open_errno);
  if (!content) {
    if (open_errno != ENOENT) return false;
    content.emplace();
  }
  if (content->ends_with('\r')) {
    *content += '\n';
  } else if (!content->empty() && !content->ends_with('\n')) {
    *content += line_end;
  }
  *content += joined(lines);
  return write_replacing(path, *content);
}

bool DirectoryFiles::remove(std::string_view name) {
  return ::unlink(resolve(name).c_str()) == 0 || errno == ENOENT;
}
