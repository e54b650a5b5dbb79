// The keys of line entry on the text and its cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/line_editor.h"

namespace {

// Every character of a text, one key each.
std::vector<std::string> typed(std::string_view text) {
  std::vector<std::string> keys;
  // Builds a string of one char, so a byte above 0x7f such as \x89 is one key as well.
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

// Lets the table join key lists with +. Both sides must be vectors of std::string, so a braced
// list in the table needs std::string elements; that is why the tab is written as
// std::string("\t").
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The parentheses matter: they ask for n copies of the key.
std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }

// One script of keys and the state expected after it. The cursor is the number of characters
// before it, from 0 to the length of the text.
struct Case {
  const char* what;
  std::vector<std::string> keys;
  std::string text;
  std::size_t cursor;
  // Counts refused key presses. Keys that merely have no effect, such as Delete at the end or the
  // up arrow, are not refusals.
  int refused = 0;
  std::size_t capacity = 25;
};

TEST(LineEditor, KeysEditWithinTheText) {
  using namespace keys;
  // Ctrl-W first skips blanks to the left, then takes the word: from "cd foo bar" and two blanks
  // it leaves "cd foo " with the cursor at 7. Inside "bar", after the b, it takes just that
  // letter. In a full field a character is refused wherever the cursor stands, and the cursor does
  // not move.
  const std::vector<Case> cases = {
      {"typing", typed("abc"), "abc", 3},
      {"typing at the cursor", typed("abc") + times(2, left) + typed("X"), "aXbc", 2},
      {"Home", typed("abc") + std::vector{home} + typed("X"), "Xabc", 1},
      {"Ctrl-A", typed("abc") + std::vector{ctrl('A')} + typed("X"), "Xabc", 1},
      {"End", typed("abc") + std::vector{home, end} + typed("X"), "abcX", 4},
      {"Ctrl-E", typed("abc") + std::vector{ctrl('A'), ctrl('E')} + typed("X"), "abcX", 4},
      {"BACKSPACE before the cursor", typed("abc") + std::vector{left, backspace}, "ac", 1},
      {"BACKSPACE at the start", typed("abc") + std::vector{home, backspace}, "abc", 0},
      {"Delete under the cursor", typed("abc") + std::vector{home, del}, "bc", 0},
      {"Delete at the end", typed("abc") + std::vector{del}, "abc", 3},
      {"Left stops at the start", typed("ab") + times(5, left), "ab", 0},
      {"Right stops at the end", typed("ab") + std::vector{left} + times(5, right), "ab", 2},
      {"Ctrl-K takes the rest", typed("hello world") + times(5, left) + std::vector{ctrl('K')}, "hello ", 6},
      {"Ctrl-U takes all before the cursor", typed("hello world") + times(5, left) + std::vector{ctrl('U')}, "world",
       0},
      {"Ctrl-W takes the blanks and the word before the cursor", typed("cd foo bar  ") + std::vector{ctrl('W')},
       "cd foo ", 7},
      {"Ctrl-W inside a word", typed("cd foo bar") + times(2, left) + std::vector{ctrl('W')}, "cd foo ar", 7},
      {"Ctrl-W twice", typed("cd foo bar") + times(2, ctrl('W')), "cd ", 3},
      {"Ctrl-W at the start", typed("ab") + std::vector{home, ctrl('W')}, "ab", 0},
      {"ESC empties the line", typed("abc") + std::vector{left, escape} + typed("d"), "d", 1},
      {"control keys and extended keys type nothing",
       typed("a") +
           std::vector{std::string("\t"), ctrl('B'), up, down, function_key(1), insert, other, std::string("\x7f")},
       "a", 1},
      {"code page 437 characters are typed", typed("No\x89l"), "No\x89l", 4},
      {"a character outside code page 437 is refused", typed("a") + std::vector{unstorable} + typed("b"), "ab", 2, 1},
      {"no room beyond the field's 5", typed("abcdefg"), "abcde", 5, 2, 5},
      {"no room in the middle either", typed("abcde") + std::vector{home} + typed("X"), "abcde", 0, 1, 5},
  };
  for (const Case& c : cases) {
    LineEditor editor(c.capacity);
    int refused = 0;
    for (const std::string& key : c.keys) {
      const LineEditor::Outcome outcome = editor.press(key);
      // No key of a script may finish the line, or the keys after it would be tested on an entry
      // already ended.
      EXPECT_NE(outcome, LineEditor::Outcome::entered) << c.what;
      refused += outcome == LineEditor::Outcome::refused;
    }
    EXPECT_EQ(editor.text(), c.text) << c.what;
    EXPECT_EQ(editor.cursor(), c.cursor) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
    // Pressed last, once text and cursor have been compared; ENTER is accepted wherever the cursor
    // stands.
    EXPECT_EQ(editor.press(keys::enter), LineEditor::Outcome::entered) << c.what;
  }
}

}  // namespace
