#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "host/serial_device.h"
#include "support/environment_variable.h"

namespace {

// A pseudo-terminal stands in for the modem: the port writes to its slave side, the test reads the
// master side.
class HostSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slave_name_ = ::ptsname(master_);
    // Held open so that the slave keeps its settings between the port's open and close.
    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    com1_.emplace("ALMANAC_COM1", slave_name_);
    com2_.emplace("ALMANAC_COM2", std::nullopt);
  }
  void TearDown() override {
    com1_.reset();
    com2_.reset();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  // Everything the port sent, read until nothing more arrives for a moment.
  std::string received() {
    std::string out;
    char buffer[256];
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
    }
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::optional<EnvironmentVariable> com1_, com2_;
};

TEST_F(HostSerial, WritesLinesEndedByCarriageReturnAlone) {
  HostSerialPort port;
  ASSERT_TRUE(port.open("COM1:"));
  ASSERT_TRUE(port.write_line("ATDT555-0143"));
  EXPECT_EQ(received(), "ATDT555-0143\r");
  ASSERT_TRUE(port.write_line("ATH"));
  EXPECT_EQ(received(), "ATH\r");
  port.close();
  port.close();
  EXPECT_FALSE(port.write_line("ATH"));
  // The same device dials again later in the run.
  ASSERT_TRUE(port.open("COM1:"));
  ASSERT_TRUE(port.write_line("ATDT9,555-0143"));
  EXPECT_EQ(received(), "ATDT9,555-0143\r");
}

TEST_F(HostSerial, SetsTheLineTo300BaudRawOutput) {
  HostSerialPort port;
  ASSERT_TRUE(port.open("COM1:"));
  termios tio{};
  ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), B300);
  // A pseudo-terminal always reports 8 data bits without parity, so 7E is not visible here.
  EXPECT_FALSE(tio.c_cflag & PARODD);
  EXPECT_FALSE(tio.c_cflag & CSTOPB);
  EXPECT_TRUE(tio.c_cflag & CLOCAL);
  EXPECT_FALSE(tio.c_oflag & OPOST) << "line ends must go out unchanged";
}

// The program ends on a signal: a modem that may have dialled hears ATH, and the port's last close
// drops the line. An ordinary close leaves the line as it was.
TEST_F(HostSerial, HangUpOnShutdownSendsATHAndClosesWithHangUp) {
  const struct {
    const char* what;
    bool open;
    const char* line;  // written before; nullptr for none
    bool closed_before;
    const char* heard;
    bool hang_up_on_close;
  } cases[] = {
      {"dialled", true, "ATDT555-0143", false, "ATH\r", true},
      {"opened, nothing sent", true, nullptr, false, "", true},
      {"closed after the call", true, "ATDT555-0143", true, "", false},
      {"never opened", false, nullptr, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    termios tio{};
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    tio.c_cflag &= ~HUPCL;
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &tio), 0);
    HostSerialPort port;
    if (c.open) {
      ASSERT_TRUE(port.open("COM1:"));
    }
    if (c.line) {
      ASSERT_TRUE(port.write_line(c.line));
    }
    received();
    if (c.closed_before) port.close();
    port.hang_up();
    EXPECT_EQ(received(), c.heard);
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    EXPECT_EQ((tio.c_cflag & HUPCL) != 0, c.hang_up_on_close);
    EXPECT_FALSE(port.write_line("ATH")) << "the port is closed";
  }
}

TEST_F(HostSerial, SecondPortHasItsOwnDevice) {
  com1_.emplace("ALMANAC_COM1", "/nonexistent/tty");
  com2_.emplace("ALMANAC_COM2", slave_name_);
  HostSerialPort port;
  EXPECT_FALSE(port.open("COM1:"));
  ASSERT_TRUE(port.open("COM2:"));
  ASSERT_TRUE(port.write_line("ATH"));
  EXPECT_EQ(received(), "ATH\r");
}

TEST_F(HostSerial, RefusesOtherDevicesAndMissingOnesQuickly) {
  HostSerialPort port;
  for (const char* text : {"COM3:", "COM1", "com1:", "", "LPT1:"}) {
    EXPECT_FALSE(port.open(text)) << text;
  }
  const auto start = std::chrono::steady_clock::now();
  com1_.emplace("ALMANAC_COM1", "/nonexistent/tty");
  EXPECT_FALSE(port.open("COM1:"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(port.failure(), "/nonexistent/tty: No such file or directory");
  EXPECT_FALSE(port.write_line("ATH"));
}

TEST_F(HostSerial, RefusesAFileThatIsNoTerminal) {
  char name[] = "/tmp/almanac-serial-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  com1_.emplace("ALMANAC_COM1", name);
  HostSerialPort port;
  EXPECT_FALSE(port.open("COM1:"));
  EXPECT_EQ(port.failure(), std::string(name) + ": not a serial device");
  ::unlink(name);
}

// The program's own terminal is never taken for a modem, whether it is the controlling terminal (by
// its name or as /dev/tty) or only the one standard output draws on. Each case runs in a child, which
// can take a terminal of its own.
TEST_F(HostSerial, RefusesTheTerminalTheProgramRunsIn) {
  enum class Own { controlling, dev_tty, standard_output };
  for (const Own own : {Own::controlling, Own::dev_tty, Own::standard_output}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (own == Own::standard_output) {
        ::dup2(slave_, STDOUT_FILENO);
      } else {
        ::setsid();
        const int terminal = ::open(slave_name_.c_str(), O_RDWR);  // becomes the controlling terminal
        if (terminal < 0 || ::tcgetsid(terminal) != ::getsid(0)) ::_exit(3);
      }
      const std::string device = own == Own::dev_tty ? "/dev/tty" : slave_name_;
      ::setenv("ALMANAC_COM1", device.c_str(), 1);
      HostSerialPort port;
      const bool refused = !port.open("COM1:") && port.failure() == device + ": the terminal the program runs in";
      ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << static_cast<int>(own) << " status " << status;
  }
  // The same device, not the program's own, is a modem.
  HostSerialPort port;
  EXPECT_TRUE(port.open("COM1:")) << port.failure();
}

}  // namespace
