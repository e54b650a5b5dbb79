#pragma once
#include <string>
#include <string_view>

// Key codes as the stages see them: "" for no key, one character for an ordinary key
// (ENTER 13, ESC 27, BACKSPACE 8, others code page 437), or character 0 followed by the
// PC scan code for an extended key ("H" up, "P" down, "K" left, "M" right, ";" F1 ...).
namespace keys {
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string backspace = "\b";
inline const std::string up{'\0', 'H'};
inline const std::string down{'\0', 'P'};
inline const std::string left{'\0', 'K'};
inline const std::string right{'\0', 'M'};
inline const std::string home{'\0', 'G'};
inline const std::string end{'\0', 'O'};
inline const std::string page_up{'\0', 'I'};
inline const std::string page_down{'\0', 'Q'};
inline const std::string insert{'\0', 'R'};
inline const std::string del{'\0', 'S'};
// A key or sequence with no code of its own (a modified arrow, an unknown sequence): it is "any key" on
// the clock screen and types nothing.
inline const std::string other{'\0', '\0'};
// A character typed that code page 437 does not hold: like `other`, but entry rings the bell for it.
inline const std::string unstorable{'\0', '\xfe'};
inline const std::string shift_tab{'\0', '\x0f'};
// Ctrl with a letter: character 1 for A to 26 for Z.
inline std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1f)); }
// A paste: the characters of its lines in one key, each line ended by `paste_line_end` but the last, which
// types them into a line being edited and is a key of no code anywhere else. A character outside code page
// 437 is held as character 0, and typed as `unstorable`.
inline constexpr char paste_line_end = '\r';
inline std::string paste(std::string_view text) { return std::string{'\0', '\xff'}.append(text); }
inline bool is_paste(std::string_view key) { return key.size() > 2 && key[0] == '\0' && key[1] == '\xff'; }
inline std::string_view pasted_text(std::string_view key) { return is_paste(key) ? key.substr(2) : ""; }
inline std::string function_key(int n) {
  return std::string{'\0', static_cast<char>(n <= 10 ? ';' + n - 1 : (n == 11 ? 0x85 : 0x86))};
}
// A key that types one character: a single byte that is no control character.
inline bool types_character(std::string_view key) {
  return key.size() == 1 && static_cast<unsigned char>(key[0]) >= 32 && key[0] != 127;
}
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key from the buffer, or "" at once when none waits.
  virtual std::string poll_key() = 0;
  // Waits until a key is in the buffer (left there) or the time is up; a negative timeout waits
  // without limit. Returns whether a key waits.
  virtual bool wait_for_key(double timeout_seconds) = 0;
  // Waits the whole time, whatever keys arrive; they stay in the buffer.
  virtual void pause(double seconds) = 0;
};

// What a timed wait needs of the console, so that the clock's sleep keeps the screen current
// without knowing the console.
class KeyWait {
 public:
  virtual ~KeyWait() = default;
  // Shows the screen, then waits up to the given seconds (not at all for 0 or less) for a key,
  // which stays in the buffer.
  virtual void present_then_wait(double seconds) = 0;
  // Shows the screen, then waits the given seconds whatever keys arrive; they stay in the buffer.
  virtual void present_then_pause(double seconds) = 0;
};
