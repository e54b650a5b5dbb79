#pragma once
// The test platform: a virtual screen, a scripted keyboard, a fake clock that moves only when the
// program waits, a recording sound output, files in a temporary directory, and recording serial
// port and shell.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/directory_files.h"
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// Thrown by the keyboard when the program waits for a key that the script does not hold, or when
// the fake clock would pass the stop time. Tests catch it to end a run.
struct ScriptEnded : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Moments are read as the wall clock itself, unless zoned is set: then in the zone of TZ, as on the host
// (see ScopedTimeZone). Unzoned, utc_offset only answers those who ask for the zone's offset.
class FakeTime : public TimeSource {
 public:
  FakeTime();
  double now() override;
  LocalTime local_time(double moment) override;
  bool set_system_time_of_day(int hour, int minute, int second) override;
  double utc_offset_seconds(const LocalTime& local) const override;

  // Local date and time; fraction of a second as given. A time that a zone's change repeats or skips
  // is the C library's to place.
  void set(int year, int month, int day, int hour, int minute, int second, double fraction = 0);
  void advance(double seconds);
  void advance_to(double serial) {
    if (serial > serial_) serial_ = serial;
  }
  // The moment the clock stands at; moved at will, forwards or back, as the system clock may be.
  void jump_to(double serial) { serial_ = serial; }
  double serial() const { return serial_; }  // seconds since 1970-01-01 00:00 UTC
  // Called at every now(); returns extra seconds to let pass, to model work that takes time.
  std::function<double()> work;
  bool allow_system_set = false;
  int system_sets = 0;
  bool zoned = false;
  double utc_offset = 0;  // unless zoned: the same all year, as in a zone without daylight saving time

 private:
  double serial_;
};

// TZ set for the life of the object, and set back after it.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(FakeTime& time) : time_(time) {}
  std::string poll_key() override;
  bool wait_for_key(double timeout_seconds) override;
  void pause(double seconds) override;

  // Keys available now: every character of text is one key ("\r" is ENTER).
  void type(std::string_view text);
  void press(const std::string& key);
  // A key that arrives after the given seconds from now.
  void press_after(double seconds, const std::string& key);
  void type_after(double seconds, std::string_view text);
  // The fake clock may not pass this moment (seconds from now); a wait that would pass it ends the run.
  void stop_after(double seconds);
  bool empty() const { return script_.empty(); }
  int waits = 0;                     // timed waits that ran out without a key
  std::vector<double> wait_lengths;  // the timeout of every timed wait
  std::vector<double> pauses;        // the length of every pause

 private:
  struct Pending {
    double at;
    std::string key;
  };
  void deliver_due();
  FakeTime& time_;
  std::deque<Pending> script_;
  std::deque<std::string> buffer_;
  std::optional<double> stop_at_;
};

class TestDisplay : public Display {
 public:
  void present(const ScreenGrid& grid, int row, int col, bool visible) override {
    ++presents;
    frame = grid;
    cursor_row = row;
    cursor_col = col;
    cursor_visible = visible;
    if (on_present) on_present(grid, row, visible);
  }
  ScreenGrid frame;  // what the user saw last
  // Called with every screen the user sees, the cursor's row and whether it shows.
  std::function<void(const ScreenGrid&, int cursor_row, bool cursor_visible)> on_present;
  int cursor_row = 0, cursor_col = 0;
  bool cursor_visible = false;
  void bell() override { ++bells; }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void set_extent(ScreenExtent e) override { extent = e; }
  int presents = 0, bells = 0, suspends = 0, resumes = 0;
  ScreenExtent extent = ScreenExtent::whole_screen;
};

struct SoundEvent {
  enum class Kind { tone, tune, bell } kind;
  double frequency_hz = 0;  // tones
  double seconds = 0;       // tones: length; tunes: total length
  Tune tune;                // tunes
  double at = 0;            // fake-clock serial when it started (or, handed over ahead, is due)
  bool handed_ahead = false;
};

// Foreground sounds let the fake clock run for their length; background tunes do not.
class RecordingSound : public SoundOutput {
 public:
  explicit RecordingSound(FakeTime& time) : time_(time) {}
  void tone(double frequency_hz, double seconds) override;
  // Recorded at once, at the moment it falls due; withdrawn again while that moment is still to come.
  void tone_due(double frequency_hz, double seconds, double in_seconds) override;
  void withdraw_due_tones() override;
  void tune(const Tune& tune) override;
  void bell() override;
  std::vector<SoundEvent> events;
  int withdrawn = 0;
  int count(SoundEvent::Kind kind) const;
  int tones_at(double frequency_hz) const;

 private:
  FakeTime& time_;
};

class ScriptedRandom : public Random {
 public:
  void seed(double x) override { seeds.push_back(x); }
  double next() override;
  std::deque<double> values;  // returned in order; 0.5 when empty
  std::vector<double> seeds;
};

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::string& path() const { return path_; }
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;  // "" when missing
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

// The files of the temporary directory, with faults to inject.
class TestFiles : public FileSystem {
 public:
  explicit TestFiles(const std::string& directory) : host_(directory) {}
  FileResult for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) override;
  FileResult replace(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult rewrite(std::string_view name, const std::function<void(std::vector<std::string>&)>& change) override;
  FileResult append(std::string_view name, const std::vector<std::string>& lines) override;
  FileResult append_after_reading(
      std::string_view name,
      const std::function<std::vector<std::string>(const std::vector<std::string>&)>& choose) override;
  FileResult remove(std::string_view name) override;
  bool exists(std::string_view name) override { return host_.exists(name); }
  FileStamp stamp(std::string_view name) override { return host_.stamp(name); }

  // Reading the file fails with the errno once that many of its lines have been handed over (at its
  // end when it holds fewer).
  void fail_reading(std::string_view name, int error_number, int lines_before = 0);
  // Every replace, rewrite, append and removal fails with this errno; 0: none does.
  int write_error = 0;
  // Called with the name before a file is read.
  std::function<void(std::string_view)> before_read;
  DirectoryFiles& host() { return host_; }

 private:
  struct ReadFault {
    std::string name;
    int error_number;
    int lines_before;
  };
  // What reading the file whole meets of the faults set for it.
  FileResult read_fault_of(std::string_view name);
  DirectoryFiles host_;
  std::vector<ReadFault> read_faults_;
};

class RecordingSerial : public SerialPort {
 public:
  bool open(std::string_view device_text) override;
  bool write_line(std::string_view text) override;
  void close() override { open_ = false; }
  bool fail_open = false;
  bool fail_write = false;
  std::vector<std::string> opened;
  std::vector<std::string> lines;
  bool is_open() const { return open_; }

 private:
  bool open_ = false;
};

class RecordingShell : public Shell {
 public:
  FileResult run(std::string_view command) override;
  FileResult announce_alarm(std::string_view message) override {
    alarm_messages.emplace_back(message);
    return alarm_command_fault;
  }
  std::vector<std::string> commands;
  void start_sync() override { ++syncs_started; }
  // Each look takes the first of these, as the background sync would have ended by then.
  std::string sync_failure() override {
    ++sync_looks;
    if (sync_failures.empty()) return "";
    std::string failure = sync_failures.front();
    sync_failures.erase(sync_failures.begin());
    return failure;
  }
  std::vector<std::string> alarm_messages;
  FileResult alarm_command_fault;  // what starting the alarm command answers
  int syncs_started = 0;
  std::vector<std::string> sync_failures;
  int sync_looks = 0;
};

// A fresh platform per test. Time starts at 2024-03-01 10:00:00.000 unless set otherwise.
struct TestPlatform {
  TestPlatform();
  FakeTime time;
  ScriptedKeyboard keys{time};
  TestDisplay display;
  Console console{display, keys};
  Clock clock{time, console};
  RecordingSound sound_output{time};
  Sound sound{sound_output};
  ScriptedRandom random;
  TempDirectory dir;
  TestFiles files{dir.path()};
  RecordingSerial serial;
  RecordingShell shell;
  Platform platform{console, clock, sound, random, files, serial, shell};

  const ScreenGrid& grid() const { return console.grid(); }
  std::string row(int r, int first_col = 1, int last_col = screen_columns) const {
    return grid().row_text(r, first_col, last_col);
  }
  const Cell& cell(int r, int c) const { return grid().at(r, c); }
  // Finds text on the screen; returns {row, col} or {0, 0}.
  std::pair<int, int> find(std::string_view text) const;
};

// Runs stages from `first` until the program ends or the script runs out; returns the stage that
// was to run next (Stage::exit when the program ended).
Stage run_until_script_ends(Stage first, ProgramState& state, TestPlatform& t, std::vector<Stage>* trace = nullptr);
// The same, calling `after` with each stage once it has run.
Stage run_until_script_ends(Stage first, ProgramState& state, TestPlatform& t, const std::function<void(Stage)>& after);
