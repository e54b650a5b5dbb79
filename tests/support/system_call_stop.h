#pragma once
// A second process stopped at a chosen system call, as a crash or a slow copy of the program stops
// it: the kernel's system call filter (seccomp) acts before the call is made.
#include <sys/types.h>

#include <functional>
#include <vector>

using SystemCalls = std::vector<long>;  // SYS_ numbers

// Every call by which the C library may rename a file on this machine.
SystemCalls rename_calls();

// Runs `work` in a child process that is killed as it makes any of the calls, and returns how the
// child ended, as waitpid tells it. A child that never makes them exits with status 0.
int run_killed_at(const SystemCalls& calls, const std::function<void()>& work);

// A child process running `work` until it makes one of the calls, and held there, alive and without
// making it, until it is killed.
class HeldAtSystemCall {
 public:
  HeldAtSystemCall(const SystemCalls& calls, const std::function<void()>& work);
  ~HeldAtSystemCall() { kill(); }
  HeldAtSystemCall(const HeldAtSystemCall&) = delete;
  HeldAtSystemCall& operator=(const HeldAtSystemCall&) = delete;
  // False when the child ended before it reached one of the calls.
  bool held() const { return held_; }
  void kill();

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};
