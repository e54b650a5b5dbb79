#include "host/directory_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

void for_each_entry(const OpenDirectory& directory, const std::function<bool(const char* name)>& take) {
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  // A descriptor of its own, which the listing owns and reads from the start.
  const int fd = ::openat(directory.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!take(entry->d_name)) return;
  }
}
