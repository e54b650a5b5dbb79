/*
 * Drives the program without real devices or real waiting. The keyboard and the sound recorder
 * share one FakeTime: waits, pauses and foreground sounds move it on, and scripted keys pass from
 * the script to the buffer as their moments come. When the script or the allowed time runs out,
 * the keyboard throws ScriptEnded, which passes up through the running stage to
 * run_until_script_ends. Files go to a real temporary directory, with the set faults answered on
 * the way.
 */
#include "support/test_platform.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/dispatcher.h"
#include "host/time_source.h"

FakeTime::FakeTime() { set(2024, 3, 1, 10, 0, 0); }

// Unlike advance, this may move the clock back. Unzoned, the fields become the serial directly;
// zoned, mktime reads them in the zone of TZ.
void FakeTime::set(int year, int month, int day, int hour, int minute, int second, double fraction) {
  const LocalTime wanted{year, month, day, hour, minute, second, fraction};
  if (!zoned) {
    serial_ = to_serial(wanted);
    return;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value leaves it to mktime to find out whether daylight saving time applies at that
  // date.
  tm.tm_isdst = -1;
  serial_ = static_cast<double>(std::mktime(&tm)) + fraction;
}

// Zero and negative lengths are ignored, so time never runs back here.
void FakeTime::advance(double seconds) {
  if (seconds > 0) serial_ += seconds;
}

// The work's time passes before the clock is read, so the caller already sees it. Code that must
// not set off the work reads serial() instead.
double FakeTime::now() {
  if (work) advance(work());
  return serial_;
}

// Zoned, the host's own reading of TZ.
LocalTime FakeTime::local_time(double moment) {
  return zoned ? HostTimeSource().local_time(moment) : from_serial(moment);
}

double FakeTime::utc_offset_seconds(const LocalTime& local) const {
  return zoned ? HostTimeSource().utc_offset_seconds(local) : utc_offset;
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  // Copied into a string, because the setenv below may invalidate the pointer. An empty old_
  // records that TZ was not set, which the destructor restores by unsetting it.
  if (const char* old = std::getenv("TZ")) old_ = old;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (old_) ::setenv("TZ", old_->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

// Keeps the date and starts the given second at fraction 0. A refused call does not read the
// clock, so no work runs.
bool FakeTime::set_system_time_of_day(int hour, int minute, int second) {
  if (!allow_system_set) return false;
  const LocalTime t = local_time(now());
  set(t.year, t.month, t.day, hour, minute, second);
  ++system_sets;
  return true;
}

// The script is sorted by moment, so the loop can stop at the first key still to come. A key due
// exactly now is delivered.
void ScriptedKeyboard::deliver_due() {
  while (!script_.empty() && script_.front().at <= time_.serial()) {
    buffer_.push_back(script_.front().key);
    script_.pop_front();
  }
}

std::string ScriptedKeyboard::poll_key() {
  deliver_due();
  if (buffer_.empty()) return {};
  std::string key = buffer_.front();
  buffer_.pop_front();
  return key;
}

// A negative timeout waits as long as it takes. At clock 100 with a timeout of 5, a key due at 103
// ends the wait there and returns true; one due at 107 leaves the clock at 105, counts in waits
// and returns false. A key due at 105 exactly still counts as coming.
bool ScriptedKeyboard::wait_for_key(double timeout_seconds) {
  deliver_due();
  if (!buffer_.empty()) return true;
  // Reached only with an empty buffer, so a call answered by a key already there leaves no entry.
  if (timeout_seconds >= 0) wait_lengths.push_back(timeout_seconds);
  const double now = time_.serial();
  double until = timeout_seconds < 0 ? (script_.empty() ? INFINITY : script_.front().at) : now + timeout_seconds;
  const bool key_comes = !script_.empty() && script_.front().at <= until;
  if (key_comes) until = script_.front().at;
  if (std::isinf(until)) throw ScriptEnded("waiting for a key that the script does not hold");
  // Thrown before the clock moves; a wait that ends exactly at the stop time is still allowed.
  if (stop_at_ && until > *stop_at_) throw ScriptEnded("the fake clock reached the stop time");
  time_.advance_to(until);
  deliver_due();
  if (!key_comes) ++waits;
  return !buffer_.empty();
}

// Keys do not cut a pause short: those falling due meanwhile are buffered for the next poll. A
// negative length is recorded as given but moves nothing.
void ScriptedKeyboard::pause(double seconds) {
  pauses.push_back(seconds);
  const double until = time_.serial() + std::max(seconds, 0.0);
  if (stop_at_ && until > *stop_at_) throw ScriptEnded("the fake clock reached the stop time");
  time_.advance_to(until);
  deliver_due();
}

void ScriptedKeyboard::type(std::string_view text) {
  for (char c : text) press(std::string(1, c));
}

void ScriptedKeyboard::press(const std::string& key) { press_after(0, key); }

void ScriptedKeyboard::press_after(double seconds, const std::string& key) {
  const double at = time_.serial() + seconds;
  // Searching from the back puts a key behind those due at the same moment, which keeps typed text
  // in order.
  auto it = script_.end();
  while (it != script_.begin() && std::prev(it)->at > at) --it;
  script_.insert(it, Pending{at, key});
}

void ScriptedKeyboard::type_after(double seconds, std::string_view text) {
  for (char c : text) press_after(seconds, std::string(1, c));
}

void ScriptedKeyboard::stop_after(double seconds) { stop_at_ = time_.serial() + seconds; }

void RecordingSound::tone(double frequency_hz, double seconds) {
  // Recorded before the clock moves on, so the event holds the moment the tone starts.
  events.push_back({SoundEvent::Kind::tone, frequency_hz, seconds, {}, time_.serial()});
  time_.advance(seconds);
}

void RecordingSound::tone_due(double frequency_hz, double seconds, double in_seconds) {
  events.push_back({SoundEvent::Kind::tone, frequency_hz, seconds, {}, time_.serial() + in_seconds, true});
}

void RecordingSound::withdraw_due_tones() {
  const auto before = events.size();
  // A tone due at this very moment counts as begun and stays in the record.
  std::erase_if(events, [&](const SoundEvent& e) { return e.handed_ahead && e.at > time_.serial(); });
  withdrawn += static_cast<int>(before - events.size());
}

void RecordingSound::tune(const Tune& tune) {
  double total = 0;
  for (const Note& n : tune.notes) total += n.seconds;
  events.push_back({SoundEvent::Kind::tune, 0, total, tune, time_.serial()});
  if (!tune.background) time_.advance(total);
}

void RecordingSound::bell() { events.push_back({SoundEvent::Kind::bell, 0, 0, {}, time_.serial()}); }

int RecordingSound::count(SoundEvent::Kind kind) const {
  int n = 0;
  for (const auto& e : events) n += e.kind == kind;
  return n;
}

int RecordingSound::tones_at(double frequency_hz) const {
  int n = 0;
  for (const auto& e : events) n += e.kind == SoundEvent::Kind::tone && e.frequency_hz == frequency_hz;
  return n;
}

double ScriptedRandom::next() {
  if (values.empty()) return 0.5;
  const double v = values.front();
  values.pop_front();
  return v;
}

TempDirectory::TempDirectory() {
  // mkdtemp writes the name it chose over the X's, so it needs a string it may change.
  std::string pattern = (std::filesystem::temp_directory_path() / "almanac-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDirectory::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(std::filesystem::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDirectory::read(std::string_view name) const {
  std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool TempDirectory::exists(std::string_view name) const {
  return std::filesystem::exists(std::filesystem::path(path_) / name);
}

void TestFiles::fail_reading(std::string_view name, int error_number, int lines_before) {
  read_faults_.push_back({std::string(name), error_number, lines_before});
}

// With lines_before 2 and a file of five lines, the reader gets two lines, the third stops the
// host's reading, and the fault's errno is returned. A shorter file is handed over whole and then
// fails.
FileResult TestFiles::for_each_line(std::string_view name, const std::function<bool(std::string_view)>& take) {
  if (before_read) before_read(name);
  const auto fault =
      std::find_if(read_faults_.begin(), read_faults_.end(), [&](const ReadFault& f) { return f.name == name; });
  if (fault == read_faults_.end()) return host_.for_each_line(name, take);
  int handed = 0;
  bool reader_stopped = false;
  const FileResult result = host_.for_each_line(name, [&](std::string_view line) {
    if (handed == fault->lines_before) return false;
    ++handed;
    reader_stopped = !take(line);
    return !reader_stopped;
  });
  // A real failure comes before the injected one, and a reader that stops by itself never gets as
  // far as the fault.
  if (!result || reader_stopped) return result;
  return FileResult::failed(fault->error_number);
}

FileResult TestFiles::replace(std::string_view name, const std::vector<std::string>& lines) {
  return write_error ? FileResult::failed(write_error) : host_.replace(name, lines);
}

// A file with no fault set is not read here at all.
FileResult TestFiles::read_fault_of(std::string_view name) {
  const bool read_fails =
      std::any_of(read_faults_.begin(), read_faults_.end(), [&](const ReadFault& f) { return f.name == name; });
  if (read_fails)
    if (const FileLines read = read_lines(name); !read.result) return read.result;
  return {};
}

// A read fault of the file makes the rewrite fail as the read would, before anything is written.
FileResult TestFiles::rewrite(std::string_view name, const std::function<void(std::vector<std::string>&)>& change) {
  if (write_error) return FileResult::failed(write_error);
  if (const FileResult read = read_fault_of(name); !read) return read;
  return host_.rewrite(name, change);
}

// Like the rewrite: a read fault fails it before anything is written.
FileResult TestFiles::append_after_reading(
    std::string_view name, const std::function<std::vector<std::string>(const std::vector<std::string>&)>& choose) {
  if (write_error) return FileResult::failed(write_error);
  if (const FileResult read = read_fault_of(name); !read) return read;
  return host_.append_after_reading(name, choose);
}

FileResult TestFiles::append(std::string_view name, const std::vector<std::string>& lines) {
  return write_error ? FileResult::failed(write_error) : host_.append(name, lines);
}

FileResult TestFiles::remove(std::string_view name) {
  return write_error ? FileResult::failed(write_error) : host_.remove(name);
}

// Attempts that fail are recorded too, and they leave the port closed even if it was open before.
bool RecordingSerial::open(std::string_view device_text) {
  opened.emplace_back(device_text);
  open_ = !fail_open && (device_text == "COM1:" || device_text == "COM2:");
  return open_;
}

bool RecordingSerial::write_line(std::string_view text) {
  if (!open_ || fail_write) return false;
  lines.emplace_back(text);
  return true;
}

// Only records the command; nothing is run.
FileResult RecordingShell::run(std::string_view command) {
  commands.emplace_back(command);
  return command == "command.com" ? FileResult{} : FileResult::failed(ENOENT);
}

TestPlatform::TestPlatform() {
  // The bell captures this object's address, so the platform must stay where it was built.
  console.set_bell([this] { sound.beep(); });
}

// Searches from the top row down and gives the first match, counting from 1: text at index 4 of a
// row's string is column 5. Text running over two rows is not found.
std::pair<int, int> TestPlatform::find(std::string_view text) const {
  for (int r = 1; r <= screen_rows; ++r) {
    const std::string line = row(r);
    const auto pos = line.find(text);
    if (pos != std::string::npos) return {r, static_cast<int>(pos) + 1};
  }
  return {0, 0};
}

Stage run_until_script_ends(Stage first, ProgramState& state, TestPlatform& t,
                            const std::function<void(Stage)>& after) {
  Stage next = first;
  try {
    while (next != Stage::exit) {
      const Stage ran = next;
      // When ScriptEnded comes out of the stage, the assignment does not happen: next still names
      // the interrupted stage, which is returned, and after is not called for it.
      next = run_stage(ran, state, t.platform);
      after(ran);
    }
  } catch (const ScriptEnded&) {}
  return next;
}

// A null trace runs the stages without recording them.
Stage run_until_script_ends(Stage first, ProgramState& state, TestPlatform& t, std::vector<Stage>* trace) {
  return run_until_script_ends(first, state, t, [trace](Stage ran) {
    if (trace) trace->push_back(ran);
  });
}
