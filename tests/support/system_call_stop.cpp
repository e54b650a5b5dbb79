/*
 * Forks a child that puts a seccomp filter on itself and then runs the work, so that a listed call
 * is caught before the kernel carries it out. One way kills the child at the call; the other
 * raises SIGSYS, whose handler reports through a pipe and sleeps until the parent kills it. The
 * parent reaps the child in both cases.
 */
#include "support/system_call_stop.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

// Makes the calls end in `action`, everything else allowed. Exits the child when the kernel refuses.
void filter_calls(const SystemCalls& calls, unsigned action) {
  const auto count = static_cast<unsigned char>(calls.size());
  std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
  // A match jumps over the remaining tests and the allow: of three calls, the first skips 3
  // instructions and the last 1, both landing on the action.
  for (unsigned char i = 0; i < count; ++i)
    program.push_back(
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(calls[i]), static_cast<unsigned char>(count - i), 0));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  program.push_back(BPF_STMT(BPF_RET | BPF_K, action));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
    ::_exit(3);
}

int held_signal_fd = -1;

// Never returns, so the work cannot go on past the trapped call.
[[noreturn]] void hold(int) {
  const char held = 'h';
  [[maybe_unused]] const ssize_t n = ::write(held_signal_fd, &held, 1);
  for (;;) ::pause();
}

int wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return status;
}

}  // namespace

SystemCalls rename_calls() {
  SystemCalls calls{SYS_renameat};
#ifdef SYS_rename
  calls.push_back(SYS_rename);
#endif
#ifdef SYS_renameat2
  calls.push_back(SYS_renameat2);
#endif
  return calls;
}

int run_killed_at(const SystemCalls& calls, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    filter_calls(calls, SECCOMP_RET_KILL_PROCESS);
    work();
    ::_exit(0);
  }
  return wait_for(child);
}

HeldAtSystemCall::HeldAtSystemCall(const SystemCalls& calls, const std::function<void()>& work) {
  int held[2];
  if (::pipe(held) != 0) std::abort();
  pid_ = ::fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    ::close(held[0]);
    held_signal_fd = held[1];
    struct sigaction on_call {};
    on_call.sa_handler = hold;
    sigemptyset(&on_call.sa_mask);
    ::sigaction(SIGSYS, &on_call, nullptr);
    // The handler must be in place before the filter, since an unhandled SIGSYS ends the process.
    filter_calls(calls, SECCOMP_RET_TRAP);
    work();
    ::_exit(0);
  }
  ::close(held[1]);
  char byte;
  ssize_t n;
  while ((n = ::read(held[0], &byte, 1)) < 0 && errno == EINTR) {}
  ::close(held[0]);
  // With the parent's write end closed, a child that exits early gives end of file, n == 0,
  // instead of an endless wait.
  held_ = n == 1;
  if (!held_) {
    wait_for(pid_);
    pid_ = -1;
  }
}

// Clearing pid_ once the child is reaped lets the destructor call this again without signalling a
// process that has since been given the number.
void HeldAtSystemCall::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  wait_for(pid_);
  pid_ = -1;
}
