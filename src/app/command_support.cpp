#include "app/command_support.h"

#include <cstdio>

#include "host/directory_files.h"

int refuse(const std::string& problem) {
  tell(problem);
  return 1;
}

void tell(const std::string& line) { std::fprintf(stderr, "almanac: %s\n", line.c_str()); }

void tell_if_shared(const std::string& data_directory) {
  if (const auto notice = shared_directory_notice(data_directory)) tell(*notice + ".");
}
