#include "host/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/shutdown.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr auto open_wait = std::chrono::seconds(10);
constexpr auto write_wait = std::chrono::milliseconds(1000);
constexpr auto line_poll = std::chrono::milliseconds(10);

std::string device_path(std::string_view device_text) {
  const char* variable = nullptr;
  const char* fallback = nullptr;
  if (device_text == "COM1:") {
    variable = "ALMANAC_COM1";
    fallback = "/dev/ttyS0";
  } else if (device_text == "COM2:") {
    variable = "ALMANAC_COM2";
    fallback = "/dev/ttyS1";
  } else {
    return {};
  }
  const char* named = std::getenv(variable);
  return named && *named ? named : fallback;
}

enum class Lines { ready, not_ready, absent };
Lines control_lines(int fd);

// A pseudo-terminal keeps 8 data bits without parity; once its speed is set too it reports that
// nothing could be changed. Such a device has no control lines, and is taken as it is.
bool configure(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARODD | CRTSCTS);
  tio.c_cflag |= CS7 | PARENB | CLOCAL | CREAD;
  tio.c_cflag &= ~HUPCL;
  ::cfsetispeed(&tio, B300);
  ::cfsetospeed(&tio, B300);
  if (::tcsetattr(fd, TCSANOW, &tio) == 0) return true;
  return errno == EINVAL && control_lines(fd) == Lines::absent;
}

// Clear-to-send and data-set-ready; a device without modem control lines (a pseudo-terminal) has
// nothing to wait for.
Lines control_lines(int fd) {
  int status = 0;
  if (::ioctl(fd, TIOCMGET, &status) != 0) {
    return (errno == ENOTTY || errno == EINVAL) ? Lines::absent : Lines::not_ready;
  }
  return (status & TIOCM_CTS) && (status & TIOCM_DSR) ? Lines::ready : Lines::not_ready;
}

// The terminal the program runs in, as its controlling terminal or as the one it draws on: dialling
// there would set the user's own screen to 300 bit/s and write the modem's commands onto it.
bool is_own_terminal(int fd) {
  if (::tcgetsid(fd) >= 0) return true;
  struct stat device {};
  if (::fstat(fd, &device) != 0) return false;
  for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status {};
    if (::isatty(own) && ::fstat(own, &status) == 0 && status.st_rdev == device.st_rdev) return true;
  }
  return false;
}

bool wait_for_lines(int fd, steady::time_point deadline) {
  for (;;) {
    run_wait_chore();
    end_if_shutdown_requested();
    const Lines lines = control_lines(fd);
    if (lines != Lines::not_ready) return true;
    if (steady::now() >= deadline) return false;
    std::this_thread::sleep_for(line_poll);
  }
}

// Writes everything before the deadline; the descriptor is non-blocking so a stalled port cannot
// hold the program. Returns 0, or the errno of the failure (ETIMEDOUT when the deadline passed).
int write_before(int fd, std::string_view data, steady::time_point deadline) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    run_wait_chore();
    end_if_shutdown_requested();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, static_cast<int>(std::min(left, shutdown_poll).count())) < 0 && errno != EINTR) return errno;
    if (p.revents & (POLLERR | POLLNVAL)) return EIO;
  }
  return 0;
}

}  // namespace

bool HostSerialPort::fail(std::string_view why) {
  failure_ = path_.empty() ? std::string(why) : path_ + ": " + std::string(why);
  return false;
}

bool HostSerialPort::open(std::string_view device_text) {
  close();
  path_ = device_path(device_text);
  if (path_.empty()) return fail("no such port");
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  const char* why = !::isatty(fd)                                    ? "not a serial device"
                    : is_own_terminal(fd)                            ? "the terminal the program runs in"
                    : !configure(fd)                                 ? "its line cannot be set to 300 bit/s, 7E1"
                    : !wait_for_lines(fd, steady::now() + open_wait) ? "the modem did not answer on its control lines"
                                                                     : nullptr;
  if (why) {
    ::close(fd);
    return fail(why);
  }
  fd_ = fd;
  return true;
}

bool HostSerialPort::write_line(std::string_view text) {
  if (fd_ < 0) return fail("not open");
  if (!wait_for_lines(fd_, steady::now() + write_wait)) return fail("the modem was not ready");
  std::string line(text);
  line += '\r';
  const int error = write_before(fd_, line, steady::now() + write_wait);
  line_sent_ = error == 0;
  if (error == 0) return true;
  return fail(error == ETIMEDOUT ? "the modem took nothing for a second" : std::strerror(error));
}

void HostSerialPort::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  line_sent_ = false;
}

// A line cut off half way is not followed by ATH, which would only lengthen the command it ends.
void HostSerialPort::hang_up() {
  if (fd_ < 0) return;
  const auto deadline = steady::now() + write_wait;
  if (line_sent_ && wait_for_lines(fd_, deadline)) write_before(fd_, "ATH\r", deadline);
  termios tio{};
  if (::tcgetattr(fd_, &tio) == 0) {
    tio.c_cflag |= HUPCL;
    ::tcsetattr(fd_, TCSANOW, &tio);
  }
  close();
}
