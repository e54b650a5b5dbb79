#include "host/background_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Done before the fork, since only async-signal-safe calls may follow it in a process with threads.
std::string find_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return is_executable_file(program) ? program : "";
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    if (colon == std::string_view::npos) return "";
    dirs.remove_prefix(colon + 1);
  }
}

namespace {

// The exec's failure goes back through `report`, which a successful exec closes.
[[noreturn]] void exec_detached(const char* path, char* const argv[], int report) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  // Nothing of ours (the sound device, a serial port) stays open in it, but the report.
  constexpr int report_fd = STDERR_FILENO + 1;
  if (report != report_fd) {
    ::dup2(report, report_fd);
    ::fcntl(report_fd, F_SETFD, FD_CLOEXEC);
  }
  ::close_range(report_fd + 1, ~0U, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(path, argv, environ);
  const int error = errno;
  while (::write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {}
  ::_exit(127);
}

}  // namespace

int start_in_background(const std::string& program, const std::string& argument) {
  if (program.empty()) return ENOENT;
  const std::string path = find_program(program);
  if (path.empty())
    return program.find('/') != std::string::npos && ::access(program.c_str(), F_OK) == 0 ? EACCES : ENOENT;
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (middle == 0) {
    ::close(report[0]);
    const pid_t child = ::fork();
    if (child == 0) exec_detached(path.c_str(), argv, report[1]);
    if (child < 0) {
      const int error = errno;
      while (::write(report[1], &error, sizeof error) < 0 && errno == EINTR) {}
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
  // Nothing comes back once the program runs: the exec closed the pipe.
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
  ::close(report[0]);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}
