/*
 * Keeps a 16-bit mono WAV file whose samples grow at the end while the header at the start is
 * rewritten in place. data_bytes_ links the two: append() raises it, and the header on disk lags
 * behind until update_header() or the destructor runs. When the file could not be opened, these
 * calls do nothing.
 */
#include "host/sound/wav_file.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "host/sound/synthesiser.h"

namespace {

constexpr std::uint32_t header_bytes = 44;
// The largest data size for which the header's size fields still fit in 32 bits.
constexpr std::uint32_t max_data_bytes = std::numeric_limits<std::uint32_t>::max() - header_bytes;

void put_le(std::array<unsigned char, header_bytes>& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, header_bytes> wav_header(std::uint32_t data_bytes) {
  std::array<unsigned char, header_bytes> h{};
  auto text = [&](std::size_t at, const char* four) { std::copy(four, four + 4, h.begin() + at); };
  text(0, "RIFF");
  // Bytes after this field: the 44 of the header less the first 8, plus the data.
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

// The mode truncates, so an earlier file at this path is replaced.
WavFile::WavFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) { update_header(); }

WavFile::~WavFile() {
  if (!file_) return;
  update_header();
  std::fclose(file_);
}

void WavFile::append(std::span<const std::int16_t> samples) {
  if (!file_) return;
  std::size_t room = (max_data_bytes - data_bytes_) / 2;
  std::size_t count = std::min(samples.size(), room);  // a WAV file cannot hold more than 4 GB
  std::vector<unsigned char> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    auto value = static_cast<std::uint16_t>(samples[i]);
    // Low byte first whatever the machine's own byte order: 8000 is 0x1F40, written 40 1F.
    bytes[2 * i] = static_cast<unsigned char>(value & 0xff);
    bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
  }
  // update_header() leaves the position at byte 44, where the first sample is.
  std::fseek(file_, 0, SEEK_END);
  // Counts what was really written, not what was asked for, so a full disk does not make the
  // header promise samples that are not there.
  data_bytes_ += static_cast<std::uint32_t>(std::fwrite(bytes.data(), 1, bytes.size(), file_) & ~std::size_t{1});
}

void WavFile::update_header() {
  if (!file_) return;
  auto header = wav_header(data_bytes_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fflush(file_);
}
