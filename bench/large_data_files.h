#pragma once
// Data files of a given number of lines for the benchmarks, made so that every reader goes through the
// whole file: today's notes are at the end of notepad.dat, no event line matches before the last line of
// almanac.dat, and the month file holds fewer than fifteen lines for today.
#include <string>

namespace bench_files {

// The test platform starts on 03-01-2024.
inline constexpr const char* today = "03-01-2024";

inline std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

inline std::string notepad_bytes(int lines) {
  std::string bytes;
  int written = 0;
  for (int block = 0; written + 6 <= lines - 4; ++block) {
    // Dates of other days, so that the reader skips them.
    bytes += two_digits(1 + block % 12) + "-" + two_digits(2 + block % 27) + "-" + std::to_string(2000 + block % 24) +
             "\r\n";
    for (int n = 0; n < 4; ++n) bytes += "A note of some length, line " + std::to_string(n) + "\r\n";
    bytes += "*\r\n";
    written += 6;
  }
  bytes += std::string(today) + "\r\nToday's first note\r\nToday's second note\r\n*\r\n";
  return bytes;
}

inline std::string almanac_bytes(int lines) {
  std::string bytes = "LAlmanac of the benchmark\r\nPORT=COM1:\r\n";
  for (int i = 2; i < lines - 1; ++i) {
    const int month = 1 + i % 12;
    bytes +=
        two_digits(month == 3 ? 4 : month) + "-" + two_digits(1 + i % 28) + "(An event that recurs every year)\r\n";
  }
  bytes += std::string(today, 5) + "(Today's event)\r\n";
  return bytes;
}

inline std::string month_bytes(int lines) {
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    // Ten lines for today, spread over the file; the others for other days of March.
    const int day = i % (lines / 10 > 0 ? lines / 10 : 1) == 0 ? 1 : 2 + i % 30;
    bytes += (i % 3 == 0 ? "B03" : "E03") + two_digits(day) + std::to_string(1500 + i % 500) +
             " An event of some length to read, as month files hold them\r\n";
  }
  return bytes;
}

}  // namespace bench_files
