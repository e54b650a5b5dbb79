// The terminal types users set, from the system's terminfo: padding never reaches the terminal as text,
// and a type is refused before the terminal is touched when the program could not work on it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace {

// TERM set for one case and given back after it.
class TermSetting {
 public:
  explicit TermSetting(const char* type) {
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (type) ::setenv("TERM", type, 1);
    else ::unsetenv("TERM");
  }
  ~TermSetting() {
    if (old_) ::setenv("TERM", old_->c_str(), 1);
    else ::unsetenv("TERM");
  }
  TermSetting(const TermSetting&) = delete;
  TermSetting& operator=(const TermSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

std::string string_of(const char* name) {
  const char* value = ::tigetstr(name);
  return value && value != reinterpret_cast<const char*>(-1) ? value : "";  // NOLINT(performance-no-int-to-ptr)
}

TEST(Terminfo, PaddingIsHonouredOrDroppedNeverLeftAsText) {
  struct Case {
    const char* type;
    const char* name;
    std::string expected;  // "" where only the absence of padding text is checked
  };
  const Case cases[] = {
      {"vt100", "cup", "\x1b[5;10H"}, {"vt100", "clear", "\x1b[H\x1b[J"},
      {"vt100", "bold", "\x1b[1m"},   {"vt100", "el", "\x1b[K"},
      {"vt220", "rmacs", "\x1b(B"},   {"vt220", "smacs", "\x1b(0"},
      {"linux", "flash", ""},         {"xterm", "flash", ""},
  };
  for (const Case& c : cases) {
    int found = 0;
    ASSERT_EQ(::setupterm(c.type, STDOUT_FILENO, &found), OK) << c.type << " is not installed";
    std::string raw = string_of(c.name);
    if (std::string_view(c.name) == "cup") raw = ::tiparm(raw.c_str(), 4, 9);
    ASSERT_NE(raw.find("$<"), std::string::npos) << c.type << " " << c.name << " has no padding to test";
    const std::string out = padded(raw);
    EXPECT_EQ(out.find("$<"), std::string::npos) << c.type << " " << c.name;
    EXPECT_EQ(out.find('>'), std::string::npos) << c.type << " " << c.name;
    if (!c.expected.empty()) {
      EXPECT_EQ(out, c.expected) << c.type << " " << c.name;
    }
    ::del_curterm(cur_term);
  }
}

TEST(Terminfo, ATypeThatCannotServeTheScreenIsNamedWithWhatToDo) {
  struct Case {
    const char* type;  // nullptr: TERM not set
    const char* problem;
  };
  const Case cases[] = {
      {"vt100", ""},
      {"xterm-256color", ""},
      {"dumb", "the terminal type \"dumb\" cannot move the cursor: set TERM to your terminal's type"},
      {"nosuchterm", "unknown terminal type \"nosuchterm\": set TERM to your terminal's type"},
      {"", "TERM is not set; set TERM to your terminal's type"},
      {nullptr, "TERM is not set; set TERM to your terminal's type"},
  };
  for (const Case& c : cases) {
    TermSetting setting(c.type);
    const std::string problem = terminal_type_problem();
    EXPECT_EQ(problem.substr(0, std::string_view(c.problem).size()), c.problem) << (c.type ? c.type : "unset");
    EXPECT_EQ(problem.empty(), *c.problem == '\0') << (c.type ? c.type : "unset");
  }
}

}  // namespace
