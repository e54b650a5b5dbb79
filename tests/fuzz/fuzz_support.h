#pragma once
// What the fuzz targets share: one test platform for the whole run, whose temporary directory
// serves each input as the data file under test, and a check that stops the run when a reader
// breaks one of its promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "support/test_platform.h"

inline TestPlatform& fuzz_platform() {
  static TestPlatform platform;
  return platform;
}

// Writes the input as the named file of the platform's directory, replacing what was there.
inline void serve_file(std::string_view name, const std::uint8_t* data, std::size_t size) {
  fuzz_platform().dir.write(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

#define FUZZ_REQUIRE(condition)                                                    \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)
