#include "host/file_places.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

namespace {

// As many links as the kernel follows in one path.
constexpr int most_links = 40;

// The kernel's protected_symlinks rule, without its exception for a link of the directory's owner:
// in a folder that another user made for a team, that user is the one to distrust.
bool may_follow(const struct stat& link) { return link.st_uid == ::geteuid() || link.st_uid == 0; }

enum class Step { done, again };

// What the link says, read from the link whose owner was checked, not from whatever the name
// holds a moment later. `again` when the name no longer holds a link.
Step read_own_link(const OpenDirectory& directory, const std::string& name, FileResult& result, std::string& target) {
  const int fd = ::openat(directory.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    result = FileResult::failed(errno);
    return Step::done;
  }
  const OpenFile link(fd, {});
  struct stat st {};
  if (::fstatat(fd, "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    result = FileResult::failed(errno);
    return Step::done;
  }
  if (!S_ISLNK(st.st_mode)) return Step::again;
  if (!may_follow(st)) {
    result = {FileFault::link_of_another_user};
    return Step::done;
  }
  // The size is 0 for the kernel's own links, such as /proc/self.
  for (std::size_t size = std::max<std::size_t>(static_cast<std::size_t>(st.st_size), 255) + 1;; size *= 2) {
    target.assign(size, '\0');
    const ssize_t n = ::readlinkat(fd, "", target.data(), target.size());
    if (n >= 0 && static_cast<std::size_t>(n) < size) {
      target.resize(static_cast<std::size_t>(n));
      return Step::done;
    }
    if (n < 0 || size > PATH_MAX) {
      result = FileResult::failed(n < 0 ? errno : ENAMETOOLONG);
      return Step::done;
    }
  }
}

// The first name of a path, and the path after it.
std::pair<std::string, std::string_view> first_name(std::string_view path) {
  const std::size_t slash = path.find('/');
  std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  while (rest.starts_with('/')) rest.remove_prefix(1);
  return {std::string(path.substr(0, slash)), rest};
}

}  // namespace

OpenDirectory::~OpenDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

OpenDirectory::OpenDirectory(OpenDirectory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OpenDirectory& OpenDirectory::operator=(OpenDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileResult OpenDirectory::open(const std::string& path, OpenDirectory& opened) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FileResult::failed(errno);
  opened = OpenDirectory(fd);
  return {};
}

OpenDirectory OpenDirectory::adopt(int fd) { return OpenDirectory(fd); }

OpenDirectory OpenDirectory::duplicate() const { return OpenDirectory(::fcntl(fd_, F_DUPFD_CLOEXEC, 0)); }

bool OpenDirectory::shared() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0);
}

void OpenDirectory::sync() const { ::fsync(fd_); }

OpenFile::~OpenFile() { close(); }

OpenFile::OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), st_(other.st_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    st_ = other.st_;
  }
  return *this;
}

void OpenFile::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool OpenFile::refresh_status() { return ::fstat(fd_, &st_) == 0; }

FileResult regular_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return FileResult::failed(EISDIR);
  return {FileFault::not_a_regular_file};
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Walks the path one name at a time, as the kernel would, but follows each link itself after
// checking its owner. A name that changes between the look and the opening is looked at again.
OpenedFile open_data_file(const OpenDirectory& directory, std::string_view name, int flags, mode_t create_mode) {
  OpenedFile opened;
  FilePlace& here = opened.place;
  here.directory = directory.duplicate();
  std::string pending(name);
  for (int links = 0;;) {
    if (!here.directory.is_open()) return {FileResult::failed(errno), {}, {}};
    if (pending.starts_with('/')) {
      if (const FileResult r = OpenDirectory::open("/", here.directory); !r) return {r, {}, {}};
      pending.erase(0, pending.find_first_not_of('/'));
    }
    auto [part, rest] = first_name(pending);
    if (rest.empty() && (part.empty() || part == "." || part == "..")) return {FileResult::failed(EISDIR), {}, {}};
    if (links > most_links) return {FileResult::failed(ELOOP), {}, {}};
    struct stat st {};
    const bool found = ::fstatat(here.directory.fd(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found && !rest.empty()) return {FileResult::failed(errno), {}, {}};
    if (!found && (errno != ENOENT || !(flags & O_CREAT))) {
      here.name = part;
      opened.result = FileResult::failed(errno);
      return opened;
    }
    if (found && S_ISLNK(st.st_mode)) {
      ++links;
      std::string target;
      if (read_own_link(here.directory, part, opened.result, target) == Step::again) continue;
      if (!opened.result) return {opened.result, {}, {}};
      pending = rest.empty() ? target : target + "/" + std::string(rest);
      continue;
    }
    if (!rest.empty()) {
      const int fd = ::openat(here.directory.fd(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // A link put there since the look is looked at again.
      if (fd < 0 && errno == ELOOP) {
        ++links;
        continue;
      }
      if (fd < 0) return {FileResult::failed(errno), {}, {}};
      here.directory = OpenDirectory::adopt(fd);
      pending = std::string(rest);
      continue;
    }
    here.name = part;
    if (found)
      if (const FileResult r = regular_file(st); !r) return {r, {}, {}};
    const int fd = ::openat(here.directory.fd(), part.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            create_mode);
    if (fd < 0 && (errno == ELOOP || errno == EEXIST) && !(flags & O_EXCL)) {
      ++links;
      continue;
    }
    if (fd < 0) {
      opened.result = FileResult::failed(errno);
      return opened;
    }
    opened.file = OpenFile(fd, {});
    if (!opened.file.refresh_status()) return {FileResult::failed(errno), {}, {}};
    // It may have been put there between the look and the opening.
    if (const FileResult r = regular_file(opened.file.status()); !r) return {r, {}, {}};
    return opened;
  }
}
