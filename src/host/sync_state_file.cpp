/*
 * Finds, locks and loads the saved state of one pair of collection and data directory, and
 * replaces it on save. The order matters: the directory is resolved, the private folder made ready
 * and the lock taken before the state is read, so that another sync holding to the same lock
 * cannot change it in between. The lock's descriptor then belongs to the SyncStateFile, which
 * holds the lock until it is destroyed. Failures come back as text in `problem`; a state file that
 * does not exist yet is no failure and leaves the text empty.
 */
#include "host/sync_state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
std::string reason(int error) { return std::strerror(error); }

// A relative XDG_STATE_HOME is ignored in favour of HOME. An empty result means that neither can
// be used.
std::string state_folder() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/almanac";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/state/almanac";
  return "";
}

// Makes the folder and its missing parents 0700; the almanac's own folder is made 0700 if it was wider.
std::string make_private_folder(const std::string& folder) {
  // The search starts at 1 to pass over the leading slash. For /home/u/.local it tries /home, then
  // /home/u, then the whole path, where no further slash is found and the loop ends.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return part + ": " + reason(errno);
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // lstat does not follow a symbolic link, so a link in the folder's place is refused by the next
  // check.
  if (::lstat(folder.c_str(), &st) != 0) return folder + ": " + reason(errno);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return folder + " is not a folder of this user";
  // Any right for group or others counts: 0755 & 077 is 055, so the folder is narrowed to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return folder + ": " + reason(errno);
  return "";
}

// FNV-1a, for a file name that tells the pairs apart; the file names its pair inside as well.
std::string name_of(const std::string& collection_url, const std::string& directory) {
  std::uint64_t hash = 14695981039346656037ULL;
  const auto add = [&hash](std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ULL;
  };
  add(collection_url);
  // Keeps the two parts apart: without it "ab" with "c" would hash the same as "a" with "bc".
  add("\n");
  add(directory);
  char name[40];
  std::snprintf(name, sizeof name, "sync-%016llx.state", static_cast<unsigned long long>(hash));
  return name;
}

// Appends to `text`, which may hold a part of the file when a later read fails; `error` is set
// only on failure.
bool read_file(const std::string& path, std::string& text, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return error = errno, false;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, since close may change errno.
      error = errno;
      ::close(fd);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

int lock_within(const std::string& path, int wait_seconds) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // Tries ten times a second without blocking: a wait of 3 allows 30 pauses, a wait of 0 a single
  // attempt.
  for (int tries = 0; ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
    if (errno != EWOULDBLOCK || tries >= wait_seconds * 10) {
      ::close(fd);
      errno = EWOULDBLOCK;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The lock lasts as long as this descriptor is open, so the caller must keep it.
  return fd;
}
}  // namespace

SyncStateFile::~SyncStateFile() {
  // Closing the descriptor releases the lock. The lock file itself stays for the next sync.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Written and renamed without an fsync: a kill cannot come between the two, and after a power cut the
// next sync pairs what it finds on both sides by content, so an older state loses nothing.
FileResult SyncStateFile::save(std::string_view text) {
  // Made beside the state file, so that the rename stays within one file system and replaces the
  // old state in one step; a reader finds either the old text or the new.
  std::string temporary = path_ + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FileResult::failed(errno);
  std::size_t written = 0;
  // One write may take only part of the text, so it goes on from where the last one stopped.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return FileResult::failed(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // A failed close can report a late write error, so the old state is replaced only after a good
  // close.
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return FileResult::failed(error);
  }
  return {};
}

OpenedSyncState open_sync_state(const std::string& collection_url, const std::string& data_directory,
                                int wait_seconds) {
  OpenedSyncState opened;
  char absolute[PATH_MAX];
  // Resolved so that different spellings of one directory, or links to it, lead to the same state
  // file and the same lock.
  if (!::realpath(data_directory.c_str(), absolute)) {
    opened.problem = "data directory " + data_directory + ": " + reason(errno);
    return opened;
  }
  const std::string folder = state_folder();
  if (folder.empty()) {
    opened.problem = "neither XDG_STATE_HOME nor HOME names a folder for the sync state";
    return opened;
  }
  if (std::string problem = make_private_folder(folder); !problem.empty()) {
    opened.problem = "the sync state folder " + problem;
    return opened;
  }
  const std::string path = folder + "/" + name_of(collection_url, absolute);
  // The lock has a file of its own because save() renames a new file over the state: a lock on the
  // state file would stay with the replaced one.
  const int lock = lock_within(path + ".lock", wait_seconds);
  if (lock < 0) {
    opened.problem = errno == EWOULDBLOCK ? "another sync of this collection and directory is running"
                                          : path + ".lock: " + reason(errno);
    return opened;
  }
  opened.file = std::make_unique<SyncStateFile>(path, lock);
  opened.directory = absolute;
  int error = 0;
  // When reading fails, `file` is set as well as `problem`, so a caller must look at `problem` and
  // not only at whether there is a file.
  if (!read_file(path, opened.text, error) && error != ENOENT)
    opened.problem = "the sync state " + path + " cannot be read: " + reason(error);
  return opened;
}
