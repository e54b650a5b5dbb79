/*
 * Tries mkdir first and sorts out the failure afterwards, so a directory that appears in the
 * meantime still counts as there.
 */
#include "app/data_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> make_data_directory(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0777) == 0) return std::nullopt;
  // Kept because the stat below may overwrite errno.
  const int mkdir_error = errno;
  struct stat status {};
  // EEXIST also comes for a plain file; stat follows links, so a link to a directory passes.
  if (mkdir_error == EEXIST && ::stat(directory.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return std::nullopt;
    return "the data directory " + directory + " is not a directory";
  }
  if (mkdir_error == ENOENT)
    return "cannot create the data directory " + directory + ": its parent directory is missing";
  return "cannot create the data directory " + directory + ": " + std::strerror(mkdir_error);
}
