#pragma once
#include <sys/types.h>

// Some broken sound set-ups make the audio library abort the whole process while it looks for devices,
// others never answer. A child process looks first; the program uses the device only if the child
// found one and lived, and gives it up if the child has not answered within the limit. The child is
// started while the program still has one thread, and the device is opened only after it.
class DeviceProbe {
 public:
  static constexpr int answer_limit_ms = 2000;

  DeviceProbe();
  ~DeviceProbe() { finish(found_); }
  DeviceProbe(const DeviceProbe&) = delete;
  DeviceProbe& operator=(const DeviceProbe&) = delete;

  // Waits for the child's answer once, for no longer than the limit.
  bool found();

 private:
  [[noreturn]] static void run_child(int answer);
  void finish(bool found);

  pid_t pid_ = -1;
  int answer_ = -1;
  bool found_ = false;
};
