#include "host/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <utility>

#include "host/directory_entries.h"

namespace {

constexpr std::string_view temporary_prefix = ".almanac-";
constexpr std::size_t temporary_suffix_length = 6;  // what mkstemp puts for XXXXXX
// Each new attempt means that another copy has just finished a write of the same file.
constexpr int most_attempts = 100;

// False where the file system keeps no locks.
bool lock_exclusive(int fd) {
  int result;
  while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
  return result == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool is_temporary_name(std::string_view name) {
  if (!name.starts_with(temporary_prefix)) return false;
  name.remove_prefix(temporary_prefix.size());
  return name.size() == temporary_suffix_length &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Locked at once, so that only a temporary whose writer has gone can be taken.
void remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  OpenFile file(fd, {});
  if (!file.refresh_status() || !S_ISREG(file.status().st_mode)) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;
  struct stat named {};
  if (::lstat(path.c_str(), &named) == 0 && same_file(named, file.status())) ::unlink(path.c_str());
}

}  // namespace

FileResult regular_file(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return FileResult::failed(EISDIR);
  return {FileFault::not_a_regular_file};
}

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

Opened open_regular_file(const std::string& path, int flags) {
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) {
    if (errno != ENOENT || !(flags & O_CREAT)) return {FileResult::failed(errno), {}};
  } else if (auto r = regular_file(named); !r) {
    return {r, {}};
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return {FileResult::failed(errno), {}};
  OpenFile file(fd, named);
  if (!file.refresh_status()) return {FileResult::failed(errno), {}};
  // It may have been put there between the look and the opening.
  if (auto r = regular_file(file.status()); !r) return {r, {}};
  return {{}, std::move(file)};
}

Opened lock_current_file(const std::string& path, int flags) {
  for (int attempt = 1;; ++attempt) {
    Opened opened = open_regular_file(path, flags);
    if (!opened.result) return opened;
    OpenFile& file = opened.file;
    if (!lock_exclusive(file.fd())) return opened;
    if (!file.refresh_status()) return {FileResult::failed(errno), {}};
    // Another copy may have renamed a new file over this one, or removed it, while this one waited.
    // (A file system whose file numbers do not hold still is not waited on for ever.)
    struct stat named {};
    const bool current =
        ::stat(path.c_str(), &named) == 0 && same_file(named, file.status()) && file.status().st_nlink > 0;
    if (current || attempt == most_attempts) return opened;
  }
}

TemporaryFile create_locked_temporary(const std::string& directory) {
  for (int attempt = 1;; ++attempt) {
    std::string path = directory + "/" + std::string(temporary_prefix) + std::string(temporary_suffix_length, 'X');
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return {FileResult::failed(errno), "", {}};
    OpenFile file(fd, {});
    lock_exclusive(fd);
    if (!file.refresh_status()) {
      const int error = errno;
      ::unlink(path.c_str());
      return {FileResult::failed(error), "", {}};
    }
    // Another copy's clean-up can take it for a leftover in the moment before it is locked.
    if (file.status().st_nlink > 0) return {{}, std::move(path), std::move(file)};
    if (attempt == most_attempts) return {FileResult::failed(ENOENT), "", {}};
  }
}

void remove_abandoned_temporaries(const std::string& directory) {
  for_each_entry(directory, [&](const char* name) {
    if (is_temporary_name(name)) remove_if_abandoned(directory + "/" + name);
    return true;
  });
}
