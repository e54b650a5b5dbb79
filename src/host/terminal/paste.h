#pragma once
#include <string>

// Gathers what a terminal sends between its paste marks into one paste key (platform/keyboard.h). The key
// holds what the paste would type up to its first line end; the line end and all after it are dropped, so
// that a paste never presses ENTER and no pasted line runs as commands.
class PasteGatherer {
 public:
  // Takes the next decoded key (host/terminal/key_decoder.h); returns the key to hand on, or "" while the
  // key is part of a paste.
  std::string take(std::string key);

 private:
  bool pasting_ = false;
  bool line_ended_ = false;
  std::string text_;
};
