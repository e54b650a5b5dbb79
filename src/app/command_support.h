#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

// What the commands of both programs share, the clock's and the calendar's: their words on standard
// error, after "almanac: ", and a clock with no keyboard behind it.

// Where a message starts on its line, after "almanac: ".
inline constexpr std::size_t message_column = 9;

// Tells `problem` and returns the failing status, 1.
int refuse(const std::string& problem);
void tell(const std::string& line);
// Tells a reason and the path it is about, the path on a line of its own when both would not fit
// 80 columns (fitted_message).
void tell_about(const std::string& reason, const std::string& path, std::string_view joiner = ": ");
int refuse_about(const std::string& reason, const std::string& path);
// A data directory that other users may write to is worth a word before anything is read from it.
void tell_if_shared(const std::string& data_directory);
// Makes the data directory where it is missing and tells if it is shared; false, once told why, when it
// cannot be had.
bool data_directory_ready(const std::string& data_directory);

// The commands read the clock but never wait on it, so no keyboard stands behind the waits.
class NoKeyWait : public KeyWait {
 public:
  void present_then_wait(double) override {}
  void present_then_pause(double) override {}
};
