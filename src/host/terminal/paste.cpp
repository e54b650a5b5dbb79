#include "host/terminal/paste.h"

#include "host/terminal/key_decoder.h"
#include "platform/keyboard.h"

namespace {
// More than any field takes; the rest of a longer line is dropped.
constexpr std::size_t longest_paste = 256;
}  // namespace

std::string PasteGatherer::take(std::string key) {
  if (key == paste_start) {
    pasting_ = true;
    line_ended_ = false;
    text_.clear();
    return {};
  }
  if (!pasting_) {
    if (key == paste_end) return {};
    return key;
  }
  if (key == paste_end) {
    pasting_ = false;
    return text_.empty() ? std::string() : keys::paste(text_);
  }
  if (key == keys::enter) line_ended_ = true;
  if (line_ended_ || text_.size() >= longest_paste) return {};
  // Control keys and sequences in pasted text are dropped; only characters are typed.
  if (keys::types_character(key)) text_ += key;
  else if (key == keys::unstorable) text_ += '\0';
  return {};
}
