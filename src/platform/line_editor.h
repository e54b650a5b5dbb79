#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The text of one line being entered and the cursor within it, moved and changed by the keys of line
// entry: typing inserts at the cursor; BACKSPACE and Delete take the character before or under it;
// Left, Right, Home and End (or Ctrl-A and Ctrl-E) move it; Ctrl-K takes the rest of the line, Ctrl-U
// all before the cursor, Ctrl-W the word before it; ESC empties the line.
class LineEditor {
 public:
  enum class Outcome {
    changed,    // the text or the cursor moved
    unchanged,  // a key with no meaning here
    refused,    // a character that cannot be stored, or no room for it: the bell rings
    entered,    // ENTER: the line is done
  };

  explicit LineEditor(std::size_t capacity) : capacity_(capacity) {}
  // Starts from a text, the cursor after it; cut to the capacity.
  LineEditor(std::size_t capacity, std::string_view text)
      : text_(text.substr(0, capacity)), cursor_(text_.size()), capacity_(capacity) {}
  Outcome press(std::string_view key);
  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }

 private:
  Outcome insert(char c);
  Outcome erase(std::size_t from, std::size_t to);
  Outcome move_to(std::size_t at);
  std::size_t word_start() const;

  std::string text_;
  std::size_t cursor_ = 0;
  std::size_t capacity_;
};
