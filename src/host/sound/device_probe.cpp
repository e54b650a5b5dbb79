/*
 * Forks a child that asks PortAudio for a default output device and sends one byte back through a
 * pipe. A child that dies first closes its end, so the parent's read gets nothing and that counts
 * as no device. The first found() settles the result, and later calls return it at once.
 */
#include "host/sound/device_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <portaudio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

DeviceProbe::DeviceProbe() {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    ::close(pipe_ends[0]);
    run_child(pipe_ends[1]);
  }
  ::close(pipe_ends[1]);
  answer_ = pipe_ends[0];
  if (pid_ < 0) finish(false);
}

bool DeviceProbe::found() {
  if (answer_ < 0) return found_;
  pollfd fd{answer_, POLLIN, 0};
  int ready;
  // Fixed before the loop, so that a poll restarted after a signal waits only for the rest: 500 ms
  // in, 1500 remain.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_limit_ms);
  do {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    ready = ::poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  char byte = 0;
  finish(ready > 0 && ::read(answer_, &byte, 1) == 1 && byte == 'y');
  return found_;
}

void DeviceProbe::run_child(int answer) {
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  bool found = false;
  if (Pa_Initialize() == paNoError) found = Pa_GetDefaultOutputDevice() != paNoDevice;
  const char byte = found ? 'y' : 'n';
  [[maybe_unused]] const ssize_t n = ::write(answer, &byte, 1);
  _exit(0);  // without Pa_Terminate: the answer is given, and some set-ups hang while closing
}

void DeviceProbe::finish(bool found) {
  found_ = found;
  if (answer_ >= 0) ::close(answer_);
  answer_ = -1;
  // Guards the kill: after a failed fork pid_ is -1, and kill(-1) would signal every process the
  // user may signal.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
  }
  pid_ = -1;
}
