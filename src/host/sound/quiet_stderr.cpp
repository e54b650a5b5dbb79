/*
 * Sends stderr to /dev/null by swapping file descriptors, then puts it back, and mutes ALSA's own
 * error reports.
 */
#include "host/sound/quiet_stderr.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

QuietStderr::QuietStderr() {
  // Text buffered so far still goes to the old target.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_messages() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  // dlsym gives null when ALSA is not loaded; nothing changes then.
  if (auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))) {
    set(&ignore_alsa_message);
  }
}
