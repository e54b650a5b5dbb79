/*
 * Flushes stdout and checks its error mark, so that an earlier failed write counts too.
 */
#include "app/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

bool standard_output_flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "almanac: standard output: %s\n", std::generic_category().message(errno).c_str());
  return false;
}
