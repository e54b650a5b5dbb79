#pragma once
#include <sys/stat.h>

#include <string>

#include "platform/files.h"

// Copies of the program in one directory take turns at a data file by an flock on the file itself,
// held from the read to the rename or the end of the append; a copy writing a temporary file holds
// an flock on that too, so that others remove only the leftovers of a write that was cut off. flock,
// not fcntl locks: an flock belongs to the open file, so closing another descriptor of the same file
// does not drop it, and two users of the files in one process exclude each other as well.

// Nothing, or why the file is no data file: EISDIR, or not_a_regular_file.
FileResult regular_file(const struct stat& st);

// An open file; closing it, at the latest when this is destroyed, releases its lock.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(int fd, const struct stat& st) : fd_(fd), st_(st) {}
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  const struct stat& status() const { return st_; }
  bool refresh_status();
  void close();

 private:
  int fd_ = -1;
  struct stat st_ {};
};

struct Opened {
  FileResult result;
  OpenFile file;
};

// Opens the regular file at the path, following links. A FIFO or a device is refused before it is
// opened, so nothing waits on it.
Opened open_regular_file(const std::string& path, int flags);
// The same, and locks it. A file that was replaced or removed while this waited is let go and the
// path opened again, so the lock is on the file the path names now. Where the file system keeps no
// locks the file is used unlocked.
Opened lock_current_file(const std::string& path, int flags);

// A new temporary file ".almanac-XXXXXX" in the directory, created and locked.
struct TemporaryFile {
  FileResult result;
  std::string path;
  OpenFile file;
};
TemporaryFile create_locked_temporary(const std::string& directory);

// Removes the temporary files of writes that were cut off (by a crash or a kill) in the directory:
// those no running copy holds locked.
void remove_abandoned_temporaries(const std::string& directory);
