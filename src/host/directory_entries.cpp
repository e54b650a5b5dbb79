#include "host/directory_entries.h"

#include <dirent.h>

#include <memory>

void for_each_entry(const std::string& directory, const std::function<bool(const char* name)>& take) {
  struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!take(entry->d_name)) return;
  }
}
