#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/files.h"

// Where a data file's name leads, found without ever resolving a path first and acting on it later:
// each step opens relative to a directory already open, the last name with O_NOFOLLOW, and a
// symbolic link is followed only when it belongs to the user or to root. So a link that another
// user planted in a shared directory never leads a read or a write into the user's own files, while
// the user's own link to a folder elsewhere keeps working.

// An open directory; closed when this is destroyed.
class OpenDirectory {
 public:
  OpenDirectory() = default;
  ~OpenDirectory();
  OpenDirectory(OpenDirectory&& other) noexcept;
  OpenDirectory& operator=(OpenDirectory&& other) noexcept;
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  // Follows links in the path like any program: the user named this directory.
  static FileResult open(const std::string& path, OpenDirectory& opened);
  // Takes over an open directory's descriptor.
  static OpenDirectory adopt(int fd);
  OpenDirectory duplicate() const;
  int fd() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Others than the user (and root) can add, remove or swap names in it.
  bool shared() const;
  // Makes the changes of names in it last.
  void sync() const;

 private:
  explicit OpenDirectory(int fd) : fd_(fd) {}
  int fd_ = -1;
};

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
  bool is_open() const { return fd_ >= 0; }
  const struct stat& status() const { return st_; }
  bool refresh_status();
  void close();

 private:
  int fd_ = -1;
  struct stat st_ {};
};

// A name in an open directory: where a file is, or is to be made.
struct FilePlace {
  OpenDirectory directory;
  std::string name;
};

// Nothing, or why the file is no data file: EISDIR, or not_a_regular_file.
FileResult regular_file(const struct stat& st);
bool same_file(const struct stat& a, const struct stat& b);

struct OpenedFile {
  FileResult result;
  FilePlace place;  // where the name led, also when the file is missing there (ENOENT)
  OpenFile file;
};

// Opens the regular file that `name` (a name or a relative path) leads to from the directory. A
// FIFO or a device is refused before it is opened, so nothing waits on it and no device acts. With
// O_CREAT a missing file is made with `create_mode` (less the umask).
OpenedFile open_data_file(const OpenDirectory& directory, std::string_view name, int flags, mode_t create_mode);
