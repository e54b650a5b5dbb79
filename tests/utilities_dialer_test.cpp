/*
 * Checks the phone dialer from the port question through number entry to the commands the modem
 * receives. Most tests use DialerRig, whose serial port records what is opened and written and can
 * be told to fail. The last two use HostModemRig, which puts the real HostSerialPort in its place
 * and steers COM1: through the ALMANAC_COM1 environment variable, to a pseudo-terminal or to a
 * path that does not exist. A finished call or an empty number returns to the clock screen, while
 * a port or file failure ends in a new quotation.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/serial_device.h"
#include "support/test_platform.h"
#include "utilities/phone_dialer.h"

namespace {
struct DialerRig {
  TestPlatform t;
  ProgramState state;

  // The stage the dialer ends in, or nothing while it still waits for a key.
  std::optional<Stage> run(std::string_view typed) {
    t.keys.type(typed);
    return run_typed();
  }
  // Separate from run() so that a test can first queue keys with delays or set a time at which the
  // script stops.
  std::optional<Stage> run_typed() {
    try {
      return run_phone_dialer(state, t.platform);
    } catch (const ScriptEnded&) {
      return std::nullopt;
    }
  }
};

const std::string port_notice = "You have not set your communications port in the ALMANAC.DAT file.";
const std::string port_question = "Is your modem connected to COM1: or COM2: (type 1 or 2) ? ";
}  // namespace

TEST(PhoneDialer, AsksForThePortUntilOneOrTwo) {
  DialerRig f;
  // 3 is not a valid answer, so the question comes up again and the script ends there, with no
  // port set and no file written.
  EXPECT_EQ(f.run("3\r"), std::nullopt);
  // Padding to the full 80 columns also proves that nothing else is left on the row.
  EXPECT_EQ(f.t.row(1), port_notice + std::string(80 - port_notice.size(), ' '));
  EXPECT_EQ(f.t.row(2), port_question + std::string(80 - port_question.size(), ' '))
      << "asked again on a cleared screen";
  EXPECT_EQ(f.t.row(3), std::string(80, ' '));
  EXPECT_FALSE(f.t.dir.exists("almanac.dat"));
  EXPECT_EQ(f.state.com_port, "");
}

TEST(PhoneDialer, RecordsTheChosenPortInTheAlmanacFile) {
  // The port goes on a line of its own at the end of the file, ended by CR LF. Existing lines stay
  // as they are, and a missing file is created.
  const struct {
    const char* answer;
    const char* before;  // almanac.dat, or nullptr for none
    const char* port;
    const char* after;
  } cases[] = {
      {"2", nullptr, "COM2:", "PORT=COM2:\r\n"},
      {"1", "Desk Almanac\r\n03-01-2024 Spring\r\n", "COM1:", "Desk Almanac\r\n03-01-2024 Spring\r\nPORT=COM1:\r\n"},
  };
  for (const auto& c : cases) {
    DialerRig f;
    if (c.before) f.t.dir.write("almanac.dat", c.before);
    // The keys are a wrong answer, the port, the number and the ENTER that hangs up. Only the
    // accepted answer may reach the state and the file.
    EXPECT_EQ(f.run(std::string("x\r") + c.answer + "\r555-0143\r\r"), Stage::redraw_clock_screen) << c.answer;
    EXPECT_EQ(f.state.com_port, c.port);
    EXPECT_EQ(f.t.dir.read("almanac.dat"), c.after);
    EXPECT_EQ(f.t.serial.opened, std::vector<std::string>{c.port});
  }
}

TEST(PhoneDialer, KnownPortGoesStraightToTheNumberBox) {
  DialerRig f;
  // With the port already in the state, the question is skipped and the almanac file is left
  // alone.
  f.state.com_port = "COM2:";
  // No ENTER follows, so the box still stands with the digits typed so far.
  EXPECT_EQ(f.run("555"), std::nullopt);
  EXPECT_EQ(f.t.find(port_notice), std::make_pair(0, 0));
  EXPECT_EQ(f.t.row(15, 20, 36), "Enter number: 555");
  EXPECT_EQ(f.t.cell(15, 20).bg, 4);
  EXPECT_EQ(f.t.cell(17, 69).bg, 0);
  EXPECT_FALSE(f.t.dir.exists("almanac.dat"));
}

TEST(PhoneDialer, DialsTheNumberAsTypedAndHangsUp) {
  for (const std::string number : {"555-0143", "9,555-0143", "1 800 555 0143"}) {
    DialerRig f;
    f.state.com_port = "COM2:";
    f.t.keys.type(number + "\r");
    // Held back beyond the dial wait, so that the wait runs its full four seconds; an earlier
    // ENTER would cut it short.
    f.t.keys.type_after(30, "\r");
    EXPECT_EQ(f.run_typed(), Stage::redraw_clock_screen) << number;
    EXPECT_EQ(f.t.serial.opened, std::vector<std::string>{"COM2:"});
    // ATDT dials by tone and ATH hangs up. The number goes out with its punctuation and blanks
    // unchanged.
    EXPECT_EQ(f.t.serial.lines, (std::vector<std::string>{"ATDT" + number, "ATH"}));
    EXPECT_FALSE(f.t.serial.is_open());
    EXPECT_EQ(f.t.keys.wait_lengths, std::vector<double>{4}) << "the modem gets four seconds to dial";
    EXPECT_EQ(f.t.row(23, 24, 57), "Lift Receiver and Press ENTER...? ");
    EXPECT_EQ(f.t.cell(23, 24).bg, 1);
  }
}

// What reaches the modem after ATDT: only what a modem dials, so that nothing typed becomes a command.
TEST(PhoneDialer, DialStrings) {
  const std::string characters = "Only digits, * # A-D , W P T ! @ - ( ) and blanks.";
  const std::string length = "At most 40 characters.";
  // Every number here starts with a digit, because the entry turns down other beginnings before
  // these rules apply. The length limit is tested on both sides: "1" and 39 zeros make 40
  // characters and are dialled, one more zero is refused. 555E1234 fails because E lies outside
  // A-D and is not W, P or T.
  const struct {
    std::string typed;
    std::string refusal;  // the line under "Invalid entry; retry...", or "" when it is dialled
  } cases[] = {
      {"555-0143", ""},
      {"9,555-0143", ""},
      {"1 800 555 0143", ""},
      {"1 (800) 555-0143", ""},
      {"9W555*70#P12T3!@", ""},
      {"1ABCDabcd wpt", ""},
      {"1" + std::string(39, '0'), ""},
      {"1" + std::string(40, '0'), length},
      {"5551234;ATZ", characters},
      {"555 1234 & | $(id)", characters},
      {"555=1234", characters},
      {"555+1234", characters},
      {"555E1234", characters},
      {"555 1234\x82", characters},
  };
  for (const auto& c : cases) {
    DialerRig f;
    f.state.com_port = "COM1:";
    f.t.keys.type(c.typed + "\r");
    if (c.refusal.empty()) {
      f.t.keys.type_after(30, "\r");
      EXPECT_EQ(f.run_typed(), Stage::redraw_clock_screen) << c.typed;
      EXPECT_EQ(f.t.serial.lines, (std::vector<std::string>{"ATDT" + c.typed, "ATH"})) << c.typed;
    } else {
      // Ends the script while the refusal is still on the screen, where the checks below can read
      // it.
      f.t.keys.stop_after(2);
      EXPECT_EQ(f.run_typed(), std::nullopt) << c.typed;
      EXPECT_EQ(f.t.find("Invalid entry; retry..."), std::make_pair(10, 20)) << c.typed;
      EXPECT_EQ(f.t.find(c.refusal), std::make_pair(12, 20)) << c.typed;
      EXPECT_TRUE(f.t.serial.opened.empty()) << c.typed;
    }
  }
}

TEST(PhoneDialer, EnterDuringTheDialWaitHangsUpAtOnce) {
  DialerRig f;
  f.state.com_port = "COM1:";
  const double start = f.t.time.serial();
  f.t.keys.type("555-0143\r");
  // Pressed one second into the four-second wait. The elapsed time checked below must then be 1,
  // which shows that the rest of the wait was dropped and that ATH was still sent.
  f.t.keys.press_after(1, "\r");
  EXPECT_EQ(f.run_typed(), Stage::redraw_clock_screen);
  EXPECT_EQ(f.t.serial.lines, (std::vector<std::string>{"ATDT555-0143", "ATH"}));
  EXPECT_DOUBLE_EQ(f.t.time.serial() - start, 1);
}

TEST(PhoneDialer, RefusesANumberThatDoesNotStartWithOne) {
  DialerRig f;
  f.state.com_port = "COM1:";
  // Brackets may be dialled, as in "1 (800) 555-0143", but a number may not begin with one.
  f.t.keys.type("(555) 555-0143\r");
  f.t.keys.stop_after(2);
  EXPECT_EQ(f.run_typed(), std::nullopt);
  EXPECT_EQ(f.t.find("Invalid entry; retry..."), std::make_pair(10, 20));
  EXPECT_EQ(f.t.row(12), std::string(80, ' ')) << "no reason beyond the one the entry gives";
  EXPECT_EQ(f.t.cell(10, 20).fg, 14);
  EXPECT_EQ(f.t.cell(10, 20).bg, 1);
  EXPECT_TRUE(f.t.serial.opened.empty());

  DialerRig g;
  g.state.com_port = "COM1:";
  g.t.keys.type("(555) 555-0143\r");
  // After the first refusal, 0 and abc are not dialled either. The entry is repeated until
  // 555-0143 is accepted, and the last ENTER hangs up.
  g.t.keys.type_after(5, "0\rabc\r555-0143\r\r");
  EXPECT_EQ(g.run_typed(), Stage::redraw_clock_screen);
  EXPECT_EQ(g.t.serial.lines, (std::vector<std::string>{"ATDT555-0143", "ATH"}));
  EXPECT_EQ(g.t.find(port_notice), std::make_pair(0, 0)) << "the port is not asked again";
}

TEST(PhoneDialer, EmptyNumberLeavesWithoutOpeningThePort) {
  DialerRig f;
  f.state.com_port = "COM1:";
  EXPECT_EQ(f.run("\r"), Stage::redraw_clock_screen);
  EXPECT_TRUE(f.t.serial.opened.empty());
}

TEST(PhoneDialer, PortFailuresFallBackToANewQuotation) {
  DialerRig cannot_open;
  cannot_open.state.com_port = "COM1:";
  cannot_open.t.serial.fail_open = true;
  EXPECT_EQ(cannot_open.run("555-0143\r\r"), Stage::choose_quotation);
  // A port that did not open must not be written to.
  EXPECT_TRUE(cannot_open.t.serial.lines.empty());
  EXPECT_EQ(cannot_open.t.find("COM1: could not be opened.").first, 10);

  DialerRig cannot_write;
  cannot_write.state.com_port = "COM1:";
  cannot_write.t.serial.fail_write = true;
  EXPECT_EQ(cannot_write.run("555-0143\r"), Stage::choose_quotation);
  // The port must be closed on the failure path too, or it would stay open after the dialer has
  // gone.
  EXPECT_FALSE(cannot_write.t.serial.is_open());
  EXPECT_EQ(cannot_write.t.keys.wait_lengths, std::vector<double>{5}) << "the message, and no dial wait";
  EXPECT_EQ(cannot_write.t.find("COM1: could not be written.").first, 10);
}

TEST(PhoneDialer, AlmanacFileThatCannotBeWrittenFallsBack) {
  DialerRig f;
  ASSERT_EQ(::mkdir((f.t.dir.path() + "/almanac.dat").c_str(), 0700), 0);  // no file can take its place
  // The chosen port cannot be recorded, so the dialer stops before it opens the port, and the
  // number is never dialled.
  EXPECT_EQ(f.run("2\r555-0143\r\r"), Stage::choose_quotation);
  EXPECT_TRUE(f.t.serial.opened.empty());
}

namespace {
// A pseudo-terminal standing in for the modem on COM1:, read from its master side.
class ModemLine {
 public:
  // Opens the master and unlocks the slave, which has to happen before the slave can be opened.
  // The slave's path then goes into ALMANAC_COM1, where the host port looks up COM1:. An early
  // return leaves slave_ at -1, so ready() is false and the test stops at its assertion.
  ModemLine() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_name_ = ::ptsname(master_);
    // Held open so that what the dialer wrote stays readable after it closes its side.
    slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    // Copied into a string before setenv, which may make the pointer from getenv invalid.
    if (const char* old = std::getenv("ALMANAC_COM1")) saved_ = old;
    ::setenv("ALMANAC_COM1", slave_name_.c_str(), 1);
  }
  ~ModemLine() {
    if (saved_) ::setenv("ALMANAC_COM1", saved_->c_str(), 1);
    else ::unsetenv("ALMANAC_COM1");
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  bool ready() const { return master_ >= 0 && slave_ >= 0; }

  // What the modem received, waiting up to a second for the expected number of bytes.
  std::string received(std::size_t expected) const {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Polls in steps of 50 milliseconds, so the deadline is looked at again even when no bytes
    // arrive. Data may come in pieces, hence the loop until the expected count is reached.
    while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    // One more short look after the expected bytes. Anything found is added to the result, so
    // surplus output makes the comparison fail instead of going unnoticed.
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {  // nothing more may follow
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_name_;
  std::optional<std::string> saved_;
};

// The test platform with the host serial port in place of the recording one.
struct HostModemRig {
  TestPlatform t;
  HostSerialPort port;
  // Members are initialised in the order they are declared, so t and port must stay above
  // platform, which is built from them.
  Platform platform{t.console, t.clock, t.sound, t.random, t.files, port, t.shell};
  ProgramState state;
};
}  // namespace

TEST(PhoneDialer, DialsAModemOnAPseudoTerminal) {
  for (const std::string number : {"555-0143", "9,555-0143"}) {
    ModemLine modem;
    ASSERT_TRUE(modem.ready());
    HostModemRig f;
    f.state.com_port = "COM1:";
    f.t.keys.type(number + "\r\r");
    EXPECT_EQ(run_phone_dialer(f.state, f.platform), Stage::redraw_clock_screen) << number;
    // On the wire each command ends with a carriage return. For 555-0143 that makes 17 bytes: 12
    // for the dial command, 3 for ATH and 2 for the returns.
    const std::string expected = "ATDT" + number + "\rATH\r";
    EXPECT_EQ(modem.received(expected.size()), expected);
  }
}

TEST(PhoneDialer, MissingModemDeviceFallsBack) {
  const char* old = std::getenv("ALMANAC_COM1");
  // Copied before setenv can invalidate the pointer. An empty optional records that the variable
  // was not set, so that it is removed at the end rather than left as an empty string.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("ALMANAC_COM1", "/nonexistent", 1);
  HostModemRig f;
  f.state.com_port = "COM1:";
  f.t.keys.type("555-0143\r\r");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_phone_dialer(f.state, f.platform), Stage::choose_quotation);
  // Measured in real time, unlike the rig's own clock: opening a missing device must fail rather
  // than block.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(f.t.find("COM1: could not be opened (/nonexistent: No such file or directory).").first, 10);
  // A failed EXPECT does not leave the test, so the variable is put back even when a check above
  // fails.
  if (saved) ::setenv("ALMANAC_COM1", saved->c_str(), 1);
  else ::unsetenv("ALMANAC_COM1");
}
