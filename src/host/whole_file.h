#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

// A file named on the command line, outside the data directory: read whole, or written whole.

struct WholeFile {
  FileResult result;
  std::string bytes;  // empty unless the whole file was read
};
// Only a regular file is read; a FIFO or a device is refused before it is opened. "-" is standard input.
WholeFile read_whole_file(const std::string& path);

// A regular file (or a new one) is written to a temporary file beside it and renamed over it, so that
// it is never left half written; anything else under the name (a FIFO, /dev/stdout) is written to.
// The user's own symbolic link is written through: the file it leads to is replaced, the link stays.
FileResult write_whole_file(const std::string& path, std::string_view bytes);
