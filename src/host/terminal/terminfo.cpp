#include "host/terminal/terminfo.h"

#include <unistd.h>

#include <cstdlib>

#include <curses.h>
#include <term.h>

#include "platform/text.h"

namespace {
// Where tputs puts what it writes.
std::string* tputs_out = nullptr;
extern "C" int append_to_tputs_out(int c) {
  tputs_out->push_back(static_cast<char>(c));
  return c;
}

constexpr char set_term_advice[] = "set TERM to your terminal's type, for example TERM=xterm-256color";
}  // namespace

std::string padded(const std::string& text) {
  if (text.empty()) return {};
  std::string out;
  tputs_out = &out;
  ::tputs(text.c_str(), 1, append_to_tputs_out);
  tputs_out = nullptr;
  return out;
}

// A type that cannot place the cursor (dumb, or an editor's shell buffer) could only print the screens
// one after another.
std::string terminal_type_problem() {
  const char* type = std::getenv("TERM");
  if (!type || !*type) return std::string("TERM is not set; ") + set_term_advice;
  int found = 0;
  const int result = ::setupterm(nullptr, STDOUT_FILENO, &found);
  // found is 1 for a known type, also for a printing terminal, which setupterm refuses.
  if (found != 1) return "unknown terminal type \"" + excerpt(type) + "\": " + set_term_advice;
  bool places_cursor = false;
  if (result == OK) {
    places_cursor = !capability("cup").empty();
    ::del_curterm(cur_term);
  }
  if (!places_cursor) return "the terminal type \"" + excerpt(type) + "\" cannot move the cursor: " + set_term_advice;
  return {};
}

std::string capability(const char* name) {
  const char* value = ::tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is no string capability.
  return value && value != reinterpret_cast<const char*>(-1) ? value : "";  // NOLINT(performance-no-int-to-ptr)
}
