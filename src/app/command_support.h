#pragma once
#include <string>

#include "platform/keyboard.h"

// What the commands of both programs share, the clock's and the calendar's: their words on standard
// error, after "almanac: ", and a clock with no keyboard behind it.

// Tells `problem` and returns the failing status, 1.
int refuse(const std::string& problem);
void tell(const std::string& line);
// A data directory that other users may write to is worth a word before anything is read from it.
void tell_if_shared(const std::string& data_directory);

// The commands read the clock but never wait on it, so no keyboard stands behind the waits.
class NoKeyWait : public KeyWait {
 public:
  void present_then_wait(double) override {}
  void present_then_pause(double) override {}
};
