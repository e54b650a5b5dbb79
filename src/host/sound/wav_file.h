#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

// A 16-bit mono WAV file whose header is brought up to date on request, so that it is a valid file
// after every sound even if the program is killed later.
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
