#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "host/sound/output.h"
#include "host/sound/synth.h"
#include "host/sound/wav.h"
#include "platform/shutdown.h"
#include "platform/sound.h"
#include "screen/tunes.h"
#include "support/fake_sound_clock.h"
#include "support/wav_recorder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr double tick = 1 / 18.2;
constexpr double millisecond = 0.001;

// ---- reading a WAV file back ----

std::uint32_t le(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

// Checks that the file is a complete 16-bit mono WAV file and returns its samples.
std::vector<std::int16_t> read_wav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(b.size(), 44u);
  if (b.size() < 44) return {};
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(b, 20, 2), 1u);  // PCM
  EXPECT_EQ(le(b, 22, 2), 1u);  // mono
  EXPECT_EQ(le(b, 24, 4), static_cast<std::uint32_t>(sample_rate_hz));
  EXPECT_EQ(le(b, 34, 2), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  std::uint32_t data = le(b, 40, 4);
  EXPECT_EQ(data, b.size() - 44);
  EXPECT_EQ(le(b, 4, 4), 36 + data);
  std::vector<std::int16_t> samples(std::min<std::size_t>(data, b.size() - 44) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(le(b, 44 + 2 * i, 2));
  return samples;
}

// ---- measuring what was recorded ----

struct Sounded {
  double start;   // seconds
  double length;  // seconds
  double frequency_hz;
};

constexpr int silent_level = 16;

double measure_frequency(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
  std::vector<double> crossings;
  std::size_t last = begin;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i] == 0) continue;
    if ((s[i] > 0) != (s[last] > 0) && s[last] != 0) {
      crossings.push_back(last + double(-s[last]) / (s[i] - s[last]) * double(i - last));
    }
    last = i;
  }
  if (crossings.size() >= 3)
    return (crossings.size() - 1) / (2 * (crossings.back() - crossings.front())) * sample_rate_hz;
  if (crossings.size() == 1) return 1 / (2 * (crossings[0] - begin)) * sample_rate_hz;  // a square starts high
  return 0;
}

// Stretches of sound separated by at least a millisecond of silence.
std::vector<Sounded> sounds_in(const std::vector<std::int16_t>& s) {
  const std::size_t gap = sample_rate_hz / 1000;
  std::vector<Sounded> found;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::abs(s[i]) <= silent_level) ++i;
    if (i == s.size()) break;
    std::size_t begin = i, end = i, quiet = 0;
    for (; i < s.size() && quiet < gap; ++i) {
      if (std::abs(s[i]) > silent_level) end = i + 1, quiet = 0;
      else ++quiet;
    }
    found.push_back(
        {double(begin) / sample_rate_hz, double(end - begin) / sample_rate_hz, measure_frequency(s, begin, end)});
  }
  return found;
}

struct Expected {
  double frequency_hz;  // 0 for a rest
  double seconds;
};

std::vector<Expected> repeated(std::initializer_list<double> hz, double seconds) {
  std::vector<Expected> notes;
  for (double f : hz) notes.push_back({f, seconds});
  return notes;
}

// Each note sounds 7/8 of its length from its start; rests are silent.
void expect_sounds(const std::vector<std::int16_t>& samples, const std::vector<Expected>& notes, bool articulated) {
  std::vector<Sounded> heard = sounds_in(samples);
  std::vector<Sounded> wanted;
  double time = 0;
  for (const Expected& n : notes) {
    if (n.frequency_hz > 0) wanted.push_back({time, articulated ? n.seconds * 7 / 8 : n.seconds, n.frequency_hz});
    time += n.seconds;
  }
  EXPECT_NEAR(double(samples.size()) / sample_rate_hz, time, 2 * millisecond);
  ASSERT_EQ(heard.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    SCOPED_TRACE("sound " + std::to_string(i));
    EXPECT_NEAR(heard[i].start, wanted[i].start, 2 * millisecond);
    EXPECT_NEAR(heard[i].length, wanted[i].length, 2 * millisecond);
    EXPECT_NEAR(heard[i].frequency_hz, wanted[i].frequency_hz, wanted[i].frequency_hz * 0.01);
  }
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sound_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path file(const char* name) const { return dir_ / name; }
  fs::path dir_;
};

// ---- rendering ----

using Recording = TempDir;

TEST_F(Recording, EveryTuneSoundsAtItsPitchesAndLengths) {
  constexpr double third = 2.0 / 3.0;
  const double B = 988, A = 880, G = 784, D = 587, R = 0;
  struct Case {
    std::string_view music;
    std::vector<Expected> notes;
    double about_seconds;
  };
  const Case cases[] = {
      {quarter_past_tune, repeated({B, A, G, D, R}, third), 3.3},
      {half_past_tune, repeated({G, B, A, D, R, D, A, B, G, R}, third), 6.7},
      {quarter_to_tune, repeated({B, G, A, D, R, D, A, B, G, R, B, A, G, D, R}, third), 10},
      {hour_tune, repeated({G, B, A, D, R, D, A, B, G, R, B, G, A, D, R, D, A, B, G, R}, third), 13.3},
      {strike_tune, {{523, 0.0625}, {262, third}, {R, third}}, 1.4},
      {alarm_tune, repeated({1047, 1319, 3136, 1047, 1319, 3136, 1047, 1319, 3136, 1047, 1319, 3136}, 0.25), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    fs::path path = file("tune.wav");
    {
      WavRecorder recorder(path.string());
      ASSERT_TRUE(recorder.is_open());
      Sound(recorder).play(c.music);
    }
    std::vector<std::int16_t> samples = read_wav(path);
    EXPECT_NEAR(double(samples.size()) / sample_rate_hz, c.about_seconds, 0.05);
    expect_sounds(samples, c.notes, true);
  }
}

TEST_F(Recording, TickAndMinuteBeepSoundTheirWholeLength) {
  fs::path path = file("tones.wav");
  WavRecorder recorder(path.string());
  Sound sound(recorder);
  sound.tone(tick_tone.hz, tick_tone.ticks);
  sound.tone(0, 1);  // silence between, so the two are told apart
  sound.tone(minute_beep.hz, minute_beep.ticks);
  expect_sounds(read_wav(path),
                {{tick_tone.hz, tick_tone.ticks * tick}, {0, tick}, {minute_beep.hz, minute_beep.ticks * tick}}, false);
}

TEST_F(Recording, FileIsCompleteAfterEverySoundAndBellIsRecorded) {
  fs::path path = file("bell.wav");
  int bells = 0;
  WavRecorder recorder(path.string(), [&] { ++bells; });
  Sound sound(recorder);
  EXPECT_TRUE(read_wav(path).empty());
  sound.beep();
  EXPECT_EQ(bells, 1);
  expect_sounds(read_wav(path), {{bell_hz, bell_seconds}}, false);
  sound.play("MFl8o3n0a");
  expect_sounds(read_wav(path), {{bell_hz, bell_seconds}, {0, 0.25}, {880, 0.25 * 7 / 8}, {0, 0.25 / 8}}, false);
}

TEST(Synthesiser, EdgesAreRampedAndValuesBounded) {
  std::vector<std::int16_t> s = render_segments(std::vector{tone_segment(3136, 0.05)});
  ASSERT_EQ(s.size(), 2400u);
  EXPECT_LT(std::abs(s.front()), 100);
  EXPECT_LT(std::abs(s.back()), 100);
  int peak = 0;
  for (std::size_t i = 1; i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
  EXPECT_GT(peak, 6000);
  EXPECT_LT(peak, 16000);
  // Nonsense never becomes sound or a huge buffer.
  for (double f : {-5.0, 0.0, 1e9, double(NAN), double(INFINITY)}) {
    std::vector<std::int16_t> quiet = render_segments(std::vector{tone_segment(f, 0.01)});
    EXPECT_TRUE(sounds_in(quiet).empty()) << f;
  }
  EXPECT_EQ(tone_segment(440, NAN).length, 0);
  EXPECT_EQ(tone_segment(440, -1).length, 0);
  EXPECT_LE(tone_segment(440, 1e12).length, std::int64_t{3600} * sample_rate_hz);
}

// ---- the WAV device behind the player, on the fake clock ----

// The sounds of `play` through the player into a WAV file, the fake clock run on to `for_seconds`.
struct WavRun {
  FakeSoundClock clock;
  int bells = 0;
  std::unique_ptr<TimedSoundOutput> output;
  explicit WavRun(const fs::path& path) {
    auto file = std::make_shared<WavFile>(path.string());
    output = std::make_unique<TimedSoundOutput>(
        [this, file](const std::atomic<bool>&) { return open_wav_device(file, clock); }, [this] { ++bells; }, clock,
        StreamPlayer::Timing{}, TimedSoundOutput::Bell::recorded_too);
  }
  // Lets the fake clock run on in steps, the player keeping up with each.
  void run_for(std::chrono::steady_clock::duration span) { ASSERT_TRUE(clock.run_for(span)); }
};

using WavDevice = TempDir;

// The file holds what sounded in the order heard, the bell's record in its turn with the music and the
// silence between sounds left out; foreground music holds the caller for its length on the clock.
TEST_F(WavDevice, RecordsInPlayOrderAtThePaceOfTheClock) {
  const fs::path path = file("out.wav");
  WavRun run(path);
  Sound sound(*run.output);
  const auto start = run.clock.now();
  sound.play("MBl16o3c");
  sound.beep();
  sound.play("MBl16n0");
  sound.play("MFl16o3e");
  EXPECT_EQ(run.clock.now() - start, 475ms) << "the foreground tune held the caller for the music before it";
  EXPECT_EQ(run.bells, 1);
  sound.tone_due(130, 0.1, 1.0);
  run.run_for(900ms);
  std::vector<Expected> sounded = {{523, 0.125 * 7 / 8}, {0, 0.125 / 8},       {bell_hz, bell_seconds},
                                   {0, 0.125},           {659, 0.125 * 7 / 8}, {0, 0.125 / 8}};
  expect_sounds(read_wav(path), sounded, false);
  run.run_for(200ms);
  sounded.push_back({130, 0.1 * tick});
  expect_sounds(read_wav(path), sounded, false);
}

// A due tone taken back before its moment leaves nothing in the file; one whose moment has come stays.
TEST_F(WavDevice, WithdrawnToneLeavesNoTrace) {
  const fs::path path = file("ticks.wav");
  WavRun run(path);
  Sound sound(*run.output);
  sound.tone_due(130, 0.1, 0.5);
  run.run_for(600ms);
  sound.tone_due(130, 0.1, 0.5);
  run.run_for(200ms);
  sound.withdraw_due_tones();
  run.run_for(600ms);
  expect_sounds(read_wav(path), {{130, 0.1 * tick}}, false);
}

// While a tune holds the program its wait does the wait's chore (the terminal following a resize) several
// times, on the program's own thread, whether the tune sounds or passes in silence.
TEST_F(WavDevice, AForegroundTuneRunsTheWaitChoreWhileItHolds) {
  struct ChoreCount {
    std::thread::id caller = std::this_thread::get_id();
    int runs = 0, elsewhere = 0;
  };
  for (const bool sounding : {true, false}) {
    ChoreCount count;
    set_wait_chore([&count] {
      ++count.runs;
      if (std::this_thread::get_id() != count.caller) ++count.elsewhere;
    });
    {
      FakeSoundClock clock;
      auto wav = std::make_shared<WavFile>(file("chore.wav").string());
      TimedSoundOutput output(
          [&](const std::atomic<bool>&) { return sounding ? open_wav_device(wav, clock) : nullptr; }, nullptr, clock);
      output.tune(parse_music("MFl4o3c"));  // half a second
    }
    set_wait_chore(nullptr);
    EXPECT_GE(count.runs, 2) << sounding;
    EXPECT_EQ(count.elsewhere, 0) << sounding;
  }
}

// The file is not handed on to the programs the clock starts (the shell escape, the alarm command).
TEST_F(WavDevice, FileIsClosedOnExec) {
  WavFile wav(file("exec.wav").string());
  ASSERT_TRUE(wav.is_open());
  bool any_inherited = false;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) != file("exec.wav")) continue;
    const int fd = std::stoi(entry.path().filename().string());
    any_inherited = any_inherited || (fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0;
  }
  EXPECT_FALSE(any_inherited);
}

// ---- the setting ----

using Setting = TempDir;

TEST_F(Setting, NoneReturnsAtOnceAndStaysQuiet) {
  int bells = 0;
  auto output = make_host_sound_output("none", [&] { ++bells; });
  Sound sound(*output);
  auto start = std::chrono::steady_clock::now();
  sound.tone(440, 18.2 * 60);
  sound.play("MFl1t32cdefgab");
  sound.beep();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(bells, 0);
}

// The real clock and the real file: what the journeys hear.
TEST_F(Setting, WavRecordsOnTheRealClock) {
  fs::path path = file("out.wav");
  int bells = 0;
  auto output = make_host_sound_output("wav:" + path.string(), [&] { ++bells; });
  Sound sound(*output);
  auto start = std::chrono::steady_clock::now();
  sound.play("MFl16o3e");
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sound.beep();
  std::this_thread::sleep_for(300ms);  // the bell is written once it has sounded
  EXPECT_EQ(bells, 1);
  EXPECT_GE(elapsed, 0.125 - 2 * millisecond);
  expect_sounds(read_wav(path), {{659, 0.125 * 7 / 8}, {0, 0.125 / 8}, {bell_hz, bell_seconds}}, false);
}

// Without a sound device the sounds pass in silence, and what the audio libraries say never shows.
// A broken sound set-up makes the audio library abort while it looks for devices; the program must
// carry on silently instead.
TEST(AutoSetting, BrokenSoundSetUpLeavesTheProgramRunning) {
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
    auto output = make_host_sound_output("auto", nullptr);
    output->tone(0, 0.005);
    output.reset();
    _exit(42);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

TEST(AutoSetting, SoundsTakeTheirTimeAndNothingReachesStderr) {
  std::string capture = (fs::temp_directory_path() / "sound_test_stderr_XXXXXX").string();
  int fd = mkstemp(capture.data());
  ASSERT_GE(fd, 0);
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  double elapsed;
  {
    auto output = make_host_sound_output("auto", nullptr);
    auto start = std::chrono::steady_clock::now();
    output->tone(0, 0.05);  // silent even where there is a device
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(fd);
  EXPECT_EQ(fs::file_size(capture), 0u);
  fs::remove(capture);
  EXPECT_GE(elapsed, 0.05 - 2 * millisecond);
}

}  // namespace
