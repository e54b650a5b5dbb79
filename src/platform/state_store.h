#pragma once
#include <string>
#include <string_view>

#include "platform/files.h"

// A file of the program's own state, kept outside the data directory. save() replaces the whole text
// in one step, so that a kill at any moment leaves the last text saved whole.
class StateStore {
 public:
  virtual ~StateStore() = default;
  virtual FileResult save(std::string_view text) = 0;
  // Where the text is kept, for the messages that ask the user to move it; empty where it has no path.
  virtual std::string path() const { return {}; }
};
