#include "host/background_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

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

// The exec's failure goes back through `report`, which a successful exec closes. Standard error goes to
// `errors`, or with -1 to /dev/null as the other two do.
[[noreturn]] void exec_detached(const char* path, char* const argv[], char* const envp[], int report, int errors) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  if (errors >= 0) ::dup2(errors, STDERR_FILENO);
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
  ::execve(path, argv, envp);
  const int error = errno;
  while (::write(report_fd, &error, sizeof error) < 0 && errno == EINTR) {}
  ::_exit(127);
}

// The file to run for `program`, or the errno of why there is none.
int program_file(const std::string& program, std::string& path) {
  if (program.empty()) return ENOENT;
  path = find_program(program);
  if (!path.empty()) return 0;
  return program.find('/') != std::string::npos && ::access(program.c_str(), F_OK) == 0 ? EACCES : ENOENT;
}

// What the exec answered through the report pipe, whose writing end the caller has closed.
int exec_answer(int report) {
  int error = 0;
  ssize_t got;
  while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {}
  ::close(report);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

int start_in_background(const std::string& program, const std::string& argument) {
  std::string path;
  if (const int error = program_file(program, path)) return error;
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
    if (child == 0) exec_detached(path.c_str(), argv, environ, report[1], -1);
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
  return exec_answer(report[0]);
}

WatchedProgram start_watched(const std::string& program, const std::string& argument,
                             const std::vector<std::string>& added) {
  std::string path;
  if (const int error = program_file(program, path)) return {.error = error};
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
  // A variable of ours named as one added is left out: programs differ on which of two would win.
  std::vector<char*> envp;
  envp.reserve(added.size() + 1);
  for (const std::string& variable : added) envp.push_back(const_cast<char*>(variable.c_str()));
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view ours(*variable);
    const auto same_name = [&](const std::string& given) {
      const std::size_t name_end = given.find('=') + 1;
      return name_end > 0 && ours.substr(0, name_end) == std::string_view(given).substr(0, name_end);
    };
    if (std::none_of(added.begin(), added.end(), same_name)) envp.push_back(*variable);
  }
  envp.push_back(nullptr);
  int errors[2];
  int report[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) return {.error = errno};
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(errors[0]);
    ::close(errors[1]);
    return {.error = error};
  }
  const pid_t child = ::fork();
  if (child == 0) exec_detached(path.c_str(), argv, envp.data(), report[1], errors[1]);
  const int fork_error = child < 0 ? errno : 0;
  ::close(errors[1]);
  ::close(report[1]);
  const int error = child < 0 ? fork_error : exec_answer(report[0]);
  if (child < 0) ::close(report[0]);
  if (error != 0) {
    // The child that could not exec ends at once.
    if (child > 0)
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    ::close(errors[0]);
    return {.error = error};
  }
  ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
  return {.pid = child, .errors = errors[0]};
}
