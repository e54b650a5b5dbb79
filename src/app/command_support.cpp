/*
 * Every message ends in tell, which puts the prefix before it and a newline after it on standard
 * error; the refuse functions add the failing status for a caller to return.
 */
#include "app/command_support.h"

#include <cstdio>

#include "host/directory_files.h"
#include "platform/text.h"

int refuse(const std::string& problem) {
  tell(problem);
  return 1;
}

void tell(const std::string& line) { std::fprintf(stderr, "almanac: %s\n", line.c_str()); }

void tell_about(const std::string& reason, const std::string& path, std::string_view joiner) {
  // The column makes room for the prefix that tell adds, so the two must change together.
  tell(fitted_message(reason, joiner, path, message_column));
}

int refuse_about(const std::string& reason, const std::string& path) {
  tell_about(reason, path);
  return 1;
}

void tell_if_shared(const std::string& data_directory) {
  if (const auto notice = shared_directory_notice(data_directory)) tell(*notice + ".");
}

bool data_directory_ready(const std::string& data_directory) {
  if (const auto problem = make_directory(data_directory)) {
    tell_about("no data directory (" + *problem + ")", data_directory);
    return false;
  }
  // Looked at only once the directory is known to exist; sharing is told but does not stop the
  // command.
  tell_if_shared(data_directory);
  return true;
}
