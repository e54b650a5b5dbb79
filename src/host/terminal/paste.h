#pragma once
#include <string>

// Gathers what a terminal sends between its paste marks into one paste key (platform/keyboard.h): what each
// of its lines would type, the line ends kept apart from the keys, so that a paste never presses ENTER and
// no pasted line runs as commands. Line entry decides what becomes of the lines after the first.
class PasteGatherer {
 public:
  // Takes the next decoded key (host/terminal/key_decoder.h); returns the key to hand on, or "" while the
  // key is part of a paste.
  std::string take(std::string key);

 private:
  bool pasting_ = false;
  std::string text_;
  std::size_t line_length_ = 0;
  std::size_t lines_ = 0;
};
