/*
 * Turns an exception escaping the work into one line on standard error and status 1.
 */
#include "platform/error_stop.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {
// Nothing here allocates, since memory may be what ran out.
int stopped(const char* program_name, const char* what) {
  // Output still buffered goes out before the error line.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: stopped by an error: %s\n", program_name, what);
  return 1;
}
}  // namespace

int run_stopping_on_error(const char* program_name, const std::function<int()>& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    // Must precede the std::exception handler, which would also catch bad_alloc.
    return stopped(program_name, "out of memory");
  } catch (const std::exception& e) {
    return stopped(program_name, e.what());
  } catch (...) {
    return stopped(program_name, "unknown error");
  }
}
