#include "host/file_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>
#include <utility>

#include "host/directory_entries.h"
#include "platform/shutdown.h"

namespace {

using steady = std::chrono::steady_clock;

constexpr std::string_view temporary_prefix = ".almanac-";
constexpr std::size_t temporary_suffix_length = 6;
// Each new attempt means that another copy has just finished a write of the same file.
constexpr int most_attempts = 100;
constexpr std::chrono::milliseconds lock_retry{20};

enum class Lock { held, unsupported, busy };

Lock lock_before(int fd, steady::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Lock::held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return Lock::unsupported;
    run_wait_chore();
    end_if_shutdown_requested();
    const steady::time_point now = steady::now();
    if (now >= deadline) return Lock::busy;
    std::this_thread::sleep_for(std::min<steady::duration>(lock_retry, deadline - now));
  }
}

bool is_temporary_name(std::string_view name) {
  if (!name.starts_with(temporary_prefix)) return false;
  name.remove_prefix(temporary_prefix.size());
  return name.size() == temporary_suffix_length &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Fresh random bytes each time, also in a child forked from another copy.
std::string temporary_name() {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[temporary_suffix_length] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    const auto now = static_cast<unsigned long>(steady::now().time_since_epoch().count()) ^ ::getpid();
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(now >> (8 * i));
  }
  std::string name(temporary_prefix);
  for (const unsigned char b : bytes) name += letters[b % (sizeof letters - 1)];
  return name;
}

bool still_named(const FilePlace& place, const struct stat& file) {
  struct stat named {};
  return ::fstatat(place.directory.fd(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(named, file) && file.st_nlink > 0;
}

// Locked at once, so that only a temporary whose writer has gone can be taken.
void remove_if_abandoned(const OpenDirectory& directory, const char* name) {
  const int fd = ::openat(directory.fd(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  OpenFile file(fd, {});
  if (!file.refresh_status() || !S_ISREG(file.status().st_mode) || file.status().st_uid != ::geteuid()) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;
  const FilePlace place{directory.duplicate(), name};
  if (still_named(place, file.status())) ::unlinkat(directory.fd(), name, 0);
}

}  // namespace

OpenedFile lock_data_file(const OpenDirectory& directory, std::string_view name, int flags, mode_t create_mode) {
  const steady::time_point deadline = steady::now() + lock_patience;
  for (int attempt = 1;; ++attempt) {
    OpenedFile opened = open_data_file(directory, name, flags, create_mode);
    if (!opened.result) return opened;
    OpenFile& file = opened.file;
    const Lock lock = lock_before(file.fd(), deadline);
    if (lock == Lock::busy) return {{FileFault::in_use}, {}, {}};
    if (lock == Lock::unsupported) return opened;
    if (!file.refresh_status()) return {FileResult::failed(errno), {}, {}};
    // Another copy may have renamed a new file over this one, or removed it, while this one waited.
    // (A file system whose file numbers do not hold still is not waited on for ever.)
    if (still_named(opened.place, file.status()) || attempt == most_attempts) return opened;
  }
}

TemporaryFile create_locked_temporary(const OpenDirectory& directory) {
  for (int attempt = 1;; ++attempt) {
    std::string name = temporary_name();
    const int fd = ::openat(directory.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST && attempt < most_attempts) continue;
    if (fd < 0) return {FileResult::failed(errno), "", {}};
    OpenFile file(fd, {});
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!file.refresh_status()) {
      const int error = errno;
      ::unlinkat(directory.fd(), name.c_str(), 0);
      return {FileResult::failed(error), "", {}};
    }
    // Another copy's clean-up can take it for a leftover in the moment before it is locked.
    if (file.status().st_nlink > 0) return {{}, std::move(name), std::move(file)};
    if (attempt == most_attempts) return {FileResult::failed(ENOENT), "", {}};
  }
}

void remove_abandoned_temporaries(const OpenDirectory& directory) {
  for_each_entry(directory, [&](const char* name) {
    if (is_temporary_name(name)) remove_if_abandoned(directory, name);
    return true;
  });
}
