#include "host/terminal/paste.h"

#include "host/terminal/key_decoder.h"
#include "platform/keyboard.h"

namespace {
// More than any field takes; the rest of a longer line is dropped, and so are the lines after so many.
constexpr std::size_t longest_line = 256;
constexpr std::size_t most_lines = 1000;
}  // namespace

std::string PasteGatherer::take(std::string key) {
  if (key == paste_start) {
    pasting_ = true;
    text_.clear();
    line_length_ = 0;
    lines_ = 1;
    return {};
  }
  if (!pasting_) {
    if (key == paste_end) return {};
    return key;
  }
  if (key == paste_end) {
    pasting_ = false;
    while (!text_.empty() && text_.back() == keys::paste_line_end) text_.pop_back();
    return text_.empty() ? std::string() : keys::paste(text_);
  }
  if (key == keys::enter) {
    if (lines_ < most_lines) text_ += keys::paste_line_end;
    ++lines_;
    line_length_ = 0;
    return {};
  }
  if (lines_ > most_lines || line_length_ >= longest_line) return {};
  // Control keys and sequences in pasted text are dropped; only characters are typed.
  if (keys::types_character(key)) text_ += key;
  else if (key == keys::unstorable) text_ += '\0';
  else return {};
  ++line_length_;
  return {};
}
