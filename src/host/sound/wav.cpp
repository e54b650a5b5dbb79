/*
 * Writes sounds into a WAV file as the clock passes them. The device counts samples from its
 * creation, sleeps until the earliest end among the placed sounds, and asks for samples only up to
 * the present. A write keeps just the stretches covered by sounds announced through placed(), so a
 * sound must be announced before its samples arrive or they are dropped. After each write that
 * added something the header is rewritten to match.
 */
#include "host/sound/wav.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "host/sound/synth.h"

namespace {

constexpr std::uint32_t header_bytes = 44;
// Leaves room for the header, so that the size field, 36 + data_bytes, cannot overflow 32 bits.
constexpr std::uint32_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - header_bytes;

// Lowest byte first, as WAV wants: 48000 is 0xBB80 and becomes 80 BB 00 00.
void put_le(std::array<unsigned char, header_bytes>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, header_bytes> wav_header(std::uint32_t data_bytes) {
  std::array<unsigned char, header_bytes> h{};
  auto text = [&](std::size_t at, const char* four) { std::copy(four, four + 4, h.begin() + at); };
  text(0, "RIFF");
  // The RIFF size leaves out the first 8 of the 44 header bytes, hence 36.
  put_le(h, 4, 36 + data_bytes, 4);
  text(8, "WAVE");
  text(12, "fmt ");
  put_le(h, 16, 16, 4);  // size of the format chunk
  put_le(h, 20, 1, 2);   // PCM
  put_le(h, 22, 1, 2);   // mono
  put_le(h, 24, sample_rate_hz, 4);
  put_le(h, 28, sample_rate_hz * 2, 4);  // bytes per second
  put_le(h, 32, 2, 2);                   // bytes per frame
  put_le(h, 34, 16, 2);                  // bits per sample
  text(36, "data");
  put_le(h, 40, data_bytes, 4);
  return h;
}

}  // namespace

// If the open fails, file_ is null and the other methods do nothing. Otherwise a header for zero
// samples is written at once, so even a file without sound can be read.
WavFile::WavFile(const std::string& path) : file_(std::fopen(path.c_str(), "wbe")) { update_header(); }

WavFile::~WavFile() {
  if (!file_) return;
  update_header();
  std::fclose(file_);
}

void WavFile::append(std::span<const std::int16_t> samples) {
  if (!file_) return;
  // Counted in whole samples; once the file is full, further samples are dropped.
  std::size_t room = (max_data_bytes - data_bytes_) / 2;
  std::size_t count = std::min(samples.size(), room);  // a WAV file cannot hold more than 4 GB
  std::vector<unsigned char> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // Made unsigned first, so that a negative sample splits into its two's complement bytes: -2 is
    // 0xFFFE, written FE FF.
    auto value = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<unsigned char>(value & 0xff);
    bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
  }
  // A header update leaves the file position just after the header, so without this seek new
  // samples would overwrite the first ones.
  std::fseek(file_, 0, SEEK_END);
  data_bytes_ += static_cast<std::uint32_t>(std::fwrite(bytes.data(), 1, bytes.size(), file_) & ~std::size_t{1});
}

void WavFile::update_header() {
  if (!file_) return;
  auto header = wav_header(data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  // Pushes samples and header out of the stdio buffer, so that they outlive a killed program.
  std::fflush(file_);
}

namespace {
using steady = std::chrono::steady_clock;

class WavDevice : public StreamDevice {
 public:
  WavDevice(std::shared_ptr<WavFile> file, SoundClock& clock)
      : file_(std::move(file)), clock_(clock), start_(clock.now()) {}
  bool wait(steady::time_point until) override;
  void wake() override { wakeup_.give(); }
  std::optional<std::int64_t> position_at(steady::time_point at) override { return samples_in(at - start_); }
  // What has not sounded yet may change; what has is written, and stays.
  std::int64_t first_writable() override { return *position_at(clock_.now()); }
  // The samples that have come due since the last write; 0 when the writer is already level with
  // the clock.
  std::int64_t wanted(std::int64_t written) override { return std::max<std::int64_t>(first_writable() - written, 0); }
  std::optional<std::int64_t> write(std::int64_t position, std::span<const std::int16_t> samples) override;
  std::vector<Stretch> rewrites(Stretch changed, std::int64_t /*written*/) override { return {changed}; }
  void placed(Stretch sound, bool withdrawable) override { sounds_.push_back({sound, withdrawable}); }
  bool ok() const { return wakeup_.ok(); }

 private:
  std::shared_ptr<WavFile> file_;
  SoundClock& clock_;
  steady::time_point start_;
  Wakeup wakeup_;
  struct Sound {
    Stretch stretch;
    bool withdrawable;
  };
  std::vector<Sound> sounds_;  // placed, not yet all written
};

// Wakes when the first sound still to write has ended, to write it.
bool WavDevice::wait(steady::time_point until) {
  // Only ever moves the wake-up earlier than the caller asked.
  for (const Sound& s : sounds_) until = std::min(until, start_ + duration_of(s.stretch.to));
  wakeup_.wait(clock_, until);
  return true;
}

// Appends the parts of the samples that lie under placed sounds. It returns the end of the whole
// stretch, because silence left out counts as dealt with too.
std::optional<std::int64_t> WavDevice::write(std::int64_t position, std::span<const std::int16_t> samples) {
  const std::int64_t end = position + static_cast<std::int64_t>(samples.size());
  std::int64_t done = position;  // sounds may overlap: each sample is written once
  // Needed because `done` only moves forward: a sound handled before one that starts earlier would
  // make the earlier samples be skipped.
  std::sort(sounds_.begin(), sounds_.end(),
            [](const Sound& a, const Sound& b) { return a.stretch.from < b.stretch.from; });
  for (const Sound& s : sounds_) {
    // With sounds at 0-100 and 50-150, the first appends 0-100 and the second only 100-150.
    const std::int64_t from = std::max(s.stretch.from, done);
    const std::int64_t to = std::min(s.stretch.to, end);
    if (from >= to) continue;
    const auto part = samples.subspan(static_cast<std::size_t>(from - position), static_cast<std::size_t>(to - from));
    // A tone taken back before its moment left silence in its place.
    const bool silent = std::all_of(part.begin(), part.end(), [](std::int16_t v) { return v == 0; });
    // Both conditions count: a sound that cannot be withdrawn keeps its silent samples, such as
    // rests within it. `done` stays put, so an overlapping sound can still write this part.
    if (s.withdrawable && silent) continue;
    file_->append(part);
    done = to;
  }
  // A sound reaching past this write is kept, so that the next one can append the rest of it.
  std::erase_if(sounds_, [&](const Sound& s) { return s.stretch.to <= end; });
  if (done > position) file_->update_header();
  return end;
}

}  // namespace

// The device shares ownership of the file but holds only a reference to the clock, which must
// outlive it.
std::unique_ptr<StreamDevice> open_wav_device(std::shared_ptr<WavFile> file, SoundClock& clock) {
  if (!file || !file->is_open()) return nullptr;
  auto device = std::make_unique<WavDevice>(std::move(file), clock);
  if (!device->ok()) return nullptr;
  return device;
}
