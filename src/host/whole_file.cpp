/*
 * Reads and writes whole files through POSIX descriptors, handing back each errno as a FileResult.
 * A write first settles which path it is meant for, then goes straight into a target that is no
 * regular file, or into a temporary file that is renamed over the target. Reads and writes both
 * loop over short transfers and retry after EINTR.
 */
#include "host/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {
FileResult write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in for it.
    if (written <= 0) return FileResult::failed(written < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and a bare "b.txt" gives ".".
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t new_file_mode() {
  // The mask can only be read by setting it, so the old one is put back at once. A mask of 022
  // gives mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
}  // namespace

namespace {
WholeFile read_all(int fd) {
  WholeFile whole;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // Bytes already read are dropped, so a partial file never passes for a whole one.
    if (got < 0) return {FileResult::failed(errno), {}};
    if (got == 0) return whole;
    whole.bytes.append(buffer, static_cast<std::size_t>(got));
  }
}
}  // namespace

WholeFile read_whole_file(const std::string& path) {
  if (path == "-") return read_all(STDIN_FILENO);
  struct stat st {};
  // Looked at before it is opened, so that opening a FIFO waits on no writer.
  if (::stat(path.c_str(), &st) != 0) return {FileResult::failed(errno), {}};
  if (S_ISDIR(st.st_mode)) return {FileResult::failed(EISDIR), {}};
  if (!S_ISREG(st.st_mode)) return {{make_error_code(FileFault::not_a_regular_file)}, {}};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {FileResult::failed(errno), {}};
  WholeFile whole = read_all(fd);
  ::close(fd);
  return whole;
}

namespace {
// A symbolic link of the user's own (or root's), to a synced folder say, is written through, as the
// shell's ">" would, so that the link stays; anyone else's link is replaced rather than followed.
std::string written_path(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string resolved(real);
    std::free(real);
    return resolved;
  }
  // A link to a file still to be made: the file is made where the link leads.
  char target[4096];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  // readlink cuts a long target without saying so; a full buffer may be such a cut, and the link's
  // own path is used.
  if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return path;
  const std::string leads_to(target, static_cast<std::size_t>(n));
  // A relative target counts from the link's directory: "out/a" leading to "../b" gives
  // "out/../b".
  return leads_to.front() == '/' ? leads_to : directory_of(path) + "/" + leads_to;
}
}  // namespace

FileResult write_whole_file(const std::string& named, std::string_view bytes) {
  const std::string path = written_path(named);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return FileResult::failed(EISDIR);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FileResult::failed(errno);
    const FileResult written = write_all(fd, bytes);
    ::close(fd);
    return written;
  }
  // Made in the target's own directory, because rename cannot cross file systems.
  std::string temporary = directory_of(path) + "/.almanac-export-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return FileResult::failed(errno);
  FileResult result = write_all(fd, bytes);
  // mkostemp creates the file with mode 0600, so the replaced file's mode, or the usual one for a
  // new file, is set explicitly.
  const mode_t mode = ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : new_file_mode();
  if (result && ::fchmod(fd, mode) != 0) result = FileResult::failed(errno);
  // The data must reach the disk before the rename gives it the real name.
  if (result && ::fsync(fd) != 0) result = FileResult::failed(errno);
  // The descriptor is closed even after a failure, but the first error is the one reported.
  if (::close(fd) != 0 && result) result = FileResult::failed(errno);
  if (result && ::rename(temporary.c_str(), path.c_str()) != 0) result = FileResult::failed(errno);
  if (!result) ::unlink(temporary.c_str());
  return result;
}
