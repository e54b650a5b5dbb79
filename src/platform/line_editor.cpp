/*
 * Turns each key into one edit of the text or one move of the cursor. Erasing keys become a range
 * for erase and moving keys a target for move_to; both report unchanged when nothing would happen,
 * and both keep the cursor within the text.
 */
#include "platform/line_editor.h"

#include <algorithm>

#include "platform/keyboard.h"

LineEditor::Outcome LineEditor::press(std::string_view key) {
  const std::size_t end = text_.size();
  if (key == keys::enter) return Outcome::entered;
  if (key == keys::backspace) return cursor_ == 0 ? Outcome::unchanged : erase(cursor_ - 1, cursor_);
  // At the end of the text the range is empty, so erase reports unchanged.
  if (key == keys::del) return erase(cursor_, std::min(cursor_ + 1, end));
  if (key == keys::left) return move_to(cursor_ == 0 ? 0 : cursor_ - 1);
  if (key == keys::right) return move_to(std::min(cursor_ + 1, end));
  if (key == keys::home || key == keys::ctrl('A')) return move_to(0);
  if (key == keys::end || key == keys::ctrl('E')) return move_to(end);
  if (key == keys::ctrl('K')) return erase(cursor_, end);
  if (key == keys::ctrl('U')) return erase(0, cursor_);
  if (key == keys::ctrl('W')) return erase(word_start(), cursor_);
  if (key == keys::escape) return erase(0, end);
  if (key == keys::unstorable) return Outcome::refused;
  // Keys of several bytes, a paste among them, end here without effect.
  if (!keys::types_character(key)) return Outcome::unchanged;
  return insert(key[0]);
}

LineEditor::Outcome LineEditor::insert(char c) {
  if (text_.size() >= capacity_) return Outcome::refused;
  text_.insert(cursor_++, 1, c);
  return Outcome::changed;
}

LineEditor::Outcome LineEditor::erase(std::size_t from, std::size_t to) {
  if (from >= to) return Outcome::unchanged;
  text_.erase(from, to - from);
  // Correct for both directions: BACKSPACE steps back, Delete and Ctrl-K stay put.
  cursor_ = from;
  return Outcome::changed;
}

LineEditor::Outcome LineEditor::move_to(std::size_t at) {
  if (at == cursor_) return Outcome::unchanged;
  cursor_ = at;
  return Outcome::changed;
}

// The blanks before the cursor and the word before them, as a shell's Ctrl-W takes them.
std::size_t LineEditor::word_start() const {
  // With "ab cd  " and the cursor at 7, the blanks lead to 5 and the word to 3, leaving "ab ".
  std::size_t at = cursor_;
  while (at > 0 && text_[at - 1] == ' ') --at;
  while (at > 0 && text_[at - 1] != ' ') --at;
  return at;
}
