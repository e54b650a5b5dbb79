#pragma once
#include <string_view>

// The two commands the program gives: "command.com" (an interactive shell for the user) and
// "del notepad.dat". No command line is ever built from outside input.
class Shell {
 public:
  virtual ~Shell() = default;
  // Returns false when the command is unknown or could not be carried out.
  virtual bool run(std::string_view command) = 0;
};
