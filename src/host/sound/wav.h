#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "host/sound/device.h"

// A 16-bit mono WAV file whose header is brought up to date on request, so that it is a valid file
// after every sound even if the program is killed later. Opened close-on-exec: a shell the user starts
// does not inherit it.
class WavFile {
 public:
  explicit WavFile(const std::string& path);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool is_open() const { return file_ != nullptr; }
  void append(std::span<const std::int16_t> samples);
  void update_header();

 private:
  std::FILE* file_ = nullptr;
  std::uint32_t data_bytes_ = 0;
};

// A device that plays into the file at the pace of the clock: what has sounded is written once it has,
// the silence between sounds left out, so that the file holds every sound in the order heard. Nothing
// when the file is not open.
std::unique_ptr<StreamDevice> open_wav_device(std::shared_ptr<WavFile> file, SoundClock& clock);
