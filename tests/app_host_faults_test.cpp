// Faults of the host under the real commands: data files that cannot be written on the real file
// system, a modem that goes away, and no sound device.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/dispatcher.h"
#include "host/serial_device.h"
#include "host/sound/output.h"
#include "screen/alarm.h"
#include "support/environment_variable.h"
#include "support/test_platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// While it lives, no file of this process may grow past the given size; a write beyond it fails
// with EFBIG instead of raising SIGXFSZ. This is how a full disk looks to a program, without root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_action_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_action_);
  }
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  sighandler_t old_action_ = SIG_DFL;
  bool set_ = false;
};

std::set<std::string> names_in(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
  return names;
}

// ---- data files that cannot be written ----

const std::string notes = "03-01-2024\r\nBuy milk\r\n*\r\n02-28-2024\r\nOld\r\n*\r\n";
const std::string alarm = "03-01-2024\r\nE07:30:35Dentist\r\n";
const std::string almanac = "LDesk\r\n12-25(Christmas)\r\n";

struct Command {
  const char* name;
  Stage stage;
  const char* typed;
  const char* file;                                  // the file the command writes
  Stage (*run)(ProgramState&, Platform&) = nullptr;  // in place of the stage
};

// The end of a ringing: the alarm is stored disabled.
Stage alarm_rang_out(ProgramState& state, Platform& platform) {
  state.alarm_ringing = true;
  return alarm_has_rung(state, platform);
}

const Command commands[] = {
    {"SetAlarm", Stage::set_alarm, "y\r17:45\r\rLunch with Ann\r", "alrm.dat"},
    {"DisableAlarm", Stage::set_alarm, "y\rd\r", "alrm.dat"},
    {"AlarmThatRang", Stage::ring_alarm, "", "alrm.dat", alarm_rang_out},
    {"AddNotes", Stage::notepad_maintenance, "1\r\rCall Ann\rBring the long report\r*\r", "notepad.dat"},
    {"DeleteTodaysNotes", Stage::notepad_maintenance, "2\r", "notepad.dat"},
    {"DialerPortLine", Stage::phone_dialer, "2\r555-0143\r\r", "almanac.dat"},
};

enum class Fault { disk_full, size_limit_part_way, directory_in_place };

const char* fault_name(Fault f) {
  switch (f) {
    case Fault::disk_full: return "DiskFull";
    case Fault::size_limit_part_way: return "SizeLimitPartWay";
    case Fault::directory_in_place: return "DirectoryInPlace";
  }
  return "";
}

class UnwritableFile : public ::testing::TestWithParam<std::tuple<Command, Fault>> {};

TEST_P(UnwritableFile, KeepsWhatTheFilesHeldAndFallsBack) {
  const auto& [command, fault] = GetParam();
  TestPlatform t;
  const std::string files[][2] = {{"notepad.dat", notes}, {"alrm.dat", alarm}, {"almanac.dat", almanac}};
  for (const auto& [name, content] : files) {
    if (fault == Fault::directory_in_place && name == command.file) {
      fs::create_directory(fs::path(t.dir.path()) / name);
      t.dir.write(name + "/kept", "inside");
    } else {
      t.dir.write(name, content);
    }
  }
  ProgramState state;
  state.today = "03-01-2024";
  t.keys.type(command.typed);

  Stage next;
  {
    // Part way: the new file gets its first bytes, then the limit stops it.
    std::optional<FileSizeLimit> limit;
    if (fault == Fault::disk_full) limit.emplace(0);
    if (fault == Fault::size_limit_part_way) limit.emplace(12);
    ASSERT_TRUE(!limit || limit->set());
    next = command.run ? command.run(state, t.platform) : run_stage(command.stage, state, t.platform);
  }
  EXPECT_EQ(next, Stage::choose_quotation);
  EXPECT_TRUE(t.keys.empty());
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    if (fault == Fault::directory_in_place && name == command.file) {
      EXPECT_TRUE(fs::is_directory(fs::path(t.dir.path()) / name));
      EXPECT_EQ(t.dir.read(name + "/kept"), "inside");
    } else {
      EXPECT_EQ(t.dir.read(name), content);
    }
  }
  // No temporary file is left behind.
  EXPECT_EQ(names_in(t.dir.path()), (std::set<std::string>{"notepad.dat", "alrm.dat", "almanac.dat"}));
  // The fallback itself needs no file: a quotation and the clock screen.
  EXPECT_EQ(run_stages(Stage::choose_quotation, state, t.platform, Stage::redraw_clock_screen), Stage::clock_cycle);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnwritableFile,
                         ::testing::Combine(::testing::ValuesIn(commands),
                                            ::testing::Values(Fault::disk_full, Fault::size_limit_part_way,
                                                              Fault::directory_in_place)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + fault_name(std::get<1>(info.param));
                         });

// The same limit leaves room for a file that fits: only what would not fit fails.
TEST(UnwritableFile, WriteWithinTheLimitSucceeds) {
  TestPlatform t;
  t.dir.write("alrm.dat", alarm);
  ProgramState state;
  state.today = "03-01-2024";
  t.keys.type("y\r17:45\r\rLunch\r");
  Stage next;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    next = run_stage(Stage::set_alarm, state, t.platform);
  }
  EXPECT_EQ(next, Stage::reload_from_alarm);
  EXPECT_EQ(t.dir.read("alrm.dat"), "03-01-2024\r\nE17:45:35Lunch\r\n");
}

// Data files that are directories are missing files to the loading stages: start-up goes on.
TEST(UnreadableFile, DirectoriesInPlaceOfEveryFileStillReachTheClock) {
  TestPlatform t;
  for (const char* name : {"notepad.dat", "alrm.dat", "almanac.dat", "Mar.dat"})
    fs::create_directory(fs::path(t.dir.path()) / name);
  ProgramState state;
  state.today = "03-01-2024";
  EXPECT_EQ(run_stages(Stage::reload_all, state, t.platform, Stage::redraw_clock_screen), Stage::clock_cycle);
  EXPECT_EQ(state.notepad_count, 0);
  EXPECT_TRUE(state.alarm.alarm_date.empty());
  EXPECT_TRUE(state.facts.history.empty());
  EXPECT_EQ(t.find("Almanac").first != 0, true);
}

// ---- a modem that goes away ----

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_name_ = ::ptsname(master_);
  }
  ~PseudoTerminal() {
    close_master();
    if (held_slave_ >= 0) ::close(held_slave_);
  }
  // Keeps the terminal's number from being given to another one once the master is closed.
  bool hold_slave() {
    held_slave_ = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    return held_slave_ >= 0;
  }
  bool ready() const { return master_ >= 0 && !slave_name_.empty(); }
  const std::string& slave_name() const { return slave_name_; }
  bool has_output() const {
    pollfd p{master_, POLLIN, 0};
    return master_ >= 0 && ::poll(&p, 1, 0) > 0;
  }
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int held_slave_ = -1;
  std::string slave_name_;
};

struct HostModemRig {
  TestPlatform t;
  HostSerialPort port;
  Platform platform{t.console, t.clock, t.sound, t.random, t.files, port, t.shell};
  ProgramState state;
  HostModemRig() { state.com_port = "COM1:"; }
  // The dialer's stage and how long it took on the real clock.
  std::pair<Stage, std::chrono::steady_clock::duration> dial(std::string_view typed) {
    t.keys.type(typed);
    const auto start = std::chrono::steady_clock::now();
    const Stage next = run_stage(Stage::phone_dialer, state, platform);
    return {next, std::chrono::steady_clock::now() - start};
  }
};

TEST(VanishingModem, DeviceGoneBeforeDialling) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ready() && pty.hold_slave());
  pty.close_master();
  for (const std::string& path : {pty.slave_name(), std::string("/nonexistent/ttyS0")}) {
    SCOPED_TRACE(path);
    EnvironmentVariable com1("ALMANAC_COM1", path);
    HostModemRig rig;
    const auto [next, took] = rig.dial("555-0143\r\r");
    EXPECT_EQ(next, Stage::choose_quotation);
    EXPECT_LT(took, 3s);
  }
}

// Closes the modem's side as soon as the dial command has reached it: the screen is shown while the
// dialer waits for the user to lift the receiver.
class HangingUpDisplay : public TestDisplay {
 public:
  explicit HangingUpDisplay(PseudoTerminal& pty) : pty_(pty) {}
  void present(const ScreenGrid& grid, int row, int col, bool cursor) override {
    TestDisplay::present(grid, row, col, cursor);
    if (!hung_up && pty_.has_output()) {
      pty_.close_master();
      hung_up = true;
    }
  }
  bool hung_up = false;

 private:
  PseudoTerminal& pty_;
};

// The modem goes away while the user lifts the receiver: the hang-up command cannot be sent.
TEST(VanishingModem, DeviceGoneDuringTheCall) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ready());
  EnvironmentVariable com1("ALMANAC_COM1", pty.slave_name());
  TestPlatform t;
  HangingUpDisplay display(pty);
  Console console(display, t.keys);
  Clock clock(t.time, console);
  HostSerialPort port;
  Platform platform{console, clock, t.sound, t.random, t.files, port, t.shell};
  ProgramState state;
  state.com_port = "COM1:";
  t.keys.type("555-0143\r\r");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run_stage(Stage::phone_dialer, state, platform), Stage::choose_quotation);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(display.hung_up);
}

TEST(VanishingModem, DeviceThatIsNoTerminal) {
  TempDirectory dir;
  dir.write("ttyS0", "");
  EnvironmentVariable com1("ALMANAC_COM1", dir.path() + "/ttyS0");
  HostModemRig rig;
  EXPECT_EQ(rig.dial("555-0143\r\r").first, Stage::choose_quotation);
  EXPECT_EQ(dir.read("ttyS0"), "");
}

// ---- no sound device ----

// Here (as on CI) the audio libraries find no device; where one is found the sounds below are rests
// and tones of no pitch, so nothing is heard either way. Every sound takes its own length and no
// more, and the output opens and closes without waiting on a device.
TEST(MissingSoundDevice, SoundsPassAtTheirLengthAndNothingBlocks) {
  EnvironmentVariable jack("JACK_NO_START_SERVER", "1");
  EnvironmentVariable pulse("PULSE_SERVER", "unix:/nonexistent/pulse");
  const auto start = std::chrono::steady_clock::now();
  {
    int bells = 0;
    auto output = make_host_sound_output("auto", [&] { ++bells; });
    ASSERT_NE(output, nullptr);
    Sound sound(*output);
    sound.beep();
    sound.play("MBl4n0n0");  // a second in the background: returns at once
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    sound.play("MFl32n0");  // after the background tune
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(bells, 1);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
}

// Without a device the alarm and the timer's end still make themselves noticed: the terminal bell rings
// once per note, at the tune's pace. Ticks, beeps and chimes stay silent. A configuration that makes the
// audio library abort while it looks stands for a machine without sound, whatever this one has.
TEST(MissingSoundDevice, AlertTunesRingTheBellOncePerNote) {
  EnvironmentVariable alsa("ALSA_CONFIG_PATH", "/dev/null");
  EnvironmentVariable jack("JACK_NO_START_SERVER", "1");
  EnvironmentVariable pulse("PULSE_SERVER", "unix:/nonexistent/pulse");
  int bells = 0;
  auto output = make_host_sound_output("auto", [&] { ++bells; });
  Sound sound(*output);
  sound.tone(130, 0.1);
  sound.tone(1010, 0.5);
  sound.play("MBl64o3bagd");
  sound.play("MFl64o3cl64<c");
  EXPECT_EQ(bells, 0);
  for (int round = 0; round < 2; ++round) {
    const int before = bells;
    const auto start = std::chrono::steady_clock::now();
    sound.play_alert("MFl16o4cdn0e");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 490ms);
    EXPECT_EQ(bells - before, 3);
  }
}

// A sound set-up that never answers (here the audio library's configuration is a pipe that nobody writes)
// is given up after about two seconds; no sound waits for it, before or after.
TEST(HangingSoundSetUp, IsGivenUpAndNeverWaitedFor) {
  TempDirectory dir;
  const std::string fifo = dir.path() + "/asound.conf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EnvironmentVariable alsa("ALSA_CONFIG_PATH", fifo);
  EnvironmentVariable jack("JACK_NO_START_SERVER", "1");
  const auto start = std::chrono::steady_clock::now();
  int bells = 0;
  {
    auto output = make_host_sound_output("auto", [&] { ++bells; });
    Sound sound(*output);
    for (int i = 0; i < 30; ++i) {
      const auto before = std::chrono::steady_clock::now();
      sound.tone(130, 0.1);
      EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
      std::this_thread::sleep_for(100ms);
    }
    sound.play_alert("MFl64o4c");
    EXPECT_EQ(bells, 1);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
}

TEST(MissingSoundDevice, ShortToneReturnsPromptly) {
  EnvironmentVariable jack("JACK_NO_START_SERVER", "1");
  EnvironmentVariable pulse("PULSE_SERVER", "unix:/nonexistent/pulse");
  const auto start = std::chrono::steady_clock::now();
  {
    auto output = make_host_sound_output("auto", nullptr);
    Sound sound(*output);
    sound.tone(0, 0.1);  // as long as the tick: 5.5 ms
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "the tone waited for the device";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "closing waited for the device";
}

}  // namespace
