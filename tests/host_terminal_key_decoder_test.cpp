/*
 * Feeds literal byte strings to decode_key and checks the keys and lengths that come back. One
 * test drains each string through keys_in, which passes true for no more input, and compares the
 * list of keys with a table. The other passes false first, where the start of a sequence must give
 * length 0, and then true, where the same bytes must be used up as one key. The caller keeps the
 * position: each call sees only the bytes it is given, and the returned length says how many to
 * drop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "platform/keyboard.h"

namespace {

// Every key in the bytes, as the terminal layer reads them once nothing more comes.
std::vector<std::string> keys_in(std::string_view bytes) {
  std::vector<std::string> found;
  while (!bytes.empty()) {
    DecodedKey d = decode_key(bytes, true);
    // A length of 0 would loop for ever and one beyond the input would break remove_prefix, so
    // either ends the loop. ADD_FAILURE is used because the ASSERT macros need a function
    // returning void.
    if (d.length == 0 || d.length > bytes.size()) {
      ADD_FAILURE() << "no progress";
      break;
    }
    found.push_back(d.key);
    bytes.remove_prefix(d.length);
  }
  return found;
}

// Two characters, a NUL and then the scan code. The braces build the string from characters, so
// the NUL is kept; a C string would end at it.
std::string alt(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

TEST(KeyDecoder, WhatTerminalsSendForEachKey) {
  using keys::other;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // The Alt+5 bytes are split into two literals because \x takes every hex digit that follows:
  // "\x1b5" would be one oversized character, not ESC and 5.
  const Case cases[] = {
      {"letters and ENTER", "ab\r", {"a", "b", keys::enter}},
      {"LF and BACKSPACE both ways", "\n\x7f\b", {keys::enter, keys::backspace, keys::backspace}},
      {"lone ESC", "\x1b", {keys::escape}},
      {"arrows, normal and application cursor mode",
       "\x1b[A\x1b[B\x1bOC\x1bOD",
       {keys::up, keys::down, keys::right, keys::left}},
      {"Home and End, xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {keys::home, keys::end, keys::home, keys::end}},
      {"Home and End, tmux and screen", "\x1b[1~\x1b[4~", {keys::home, keys::end}},
      {"Home and End, rxvt", "\x1b[7~\x1b[8~", {keys::home, keys::end}},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {keys::insert, keys::del, keys::page_up, keys::page_down}},
      {"F1-F4 both forms",
       "\x1bOP\x1bOS\x1b[11~\x1b[14~",
       {keys::function_key(1), keys::function_key(4), keys::function_key(1), keys::function_key(4)}},
      {"F5, F10, F12",
       "\x1b[15~\x1b[21~\x1b[24~",
       {keys::function_key(5), keys::function_key(10), keys::function_key(12)}},
      {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {keys::function_key(1), keys::function_key(5)}},
      {"keypad ENTER and operators, application mode",
       "\x1bOM\x1bOk\x1bOm\x1bOj\x1bOo\x1bOn",
       {keys::enter, "+", "-", "*", "/", "."}},
      {"keypad digits, application mode", "\x1bOp\x1bOu\x1bOy", {"0", "5", "9"}},
      {"keypad centre with Num Lock off", "\x1b[E\x1bOE", {"5", "5"}},
      {"keypad in numeric mode is plain characters", "5+\r", {"5", "+", keys::enter}},
      {"Shift+Tab", "\x1b[Z", {keys::shift_tab}},
      {"Alt+x, Alt+5, Alt+X",
       "\x1bx\x1b"
       "5\x1bX",
       {alt(0x2d), alt(0x7c), alt(0x2d)}},
      {"Alt+[ alone", "\x1b[", {other}},
      {"Alt+O alone", "\x1bO", {alt(0x18)}},
      {"Alt with a punctuation key", "\x1b;", {other}},
      {"Alt+ESC and Alt+arrow", "\x1b\x1b\x1b\x1b[A", {other, other}},
      {"modified arrows and function keys", "\x1b[1;5A\x1b[1;2P\x1b[15;3~\x1bO5A", {other, other, other, other}},
      {"unknown sequences", "\x1b[202~\x1b[?1;2c\x1bOz", {other, other, other}},
      {"paste marks around text", "\x1b[200~a\r\x1b[201~", {paste_start, "a", keys::enter, paste_end}},
      {"paste marks with a modifier are no marks", "\x1b[200;2~\x1b[201;5~", {other, other}},
      {"code page 437 beyond ASCII", "\xc3\xa9\xc2\xa3", {"\x82", "\x9c"}},
      {"characters outside code page 437", "\xe2\x82\xac\xf0\x9f\x98\x80", {keys::unstorable, keys::unstorable}},
      {"broken UTF-8", "\xff\xc3(", {other, other, "("}},
      {"Alt with a character beyond ASCII", "\x1b\xc3\xa9", {other}},
      {"NUL (Ctrl+Space)", std::string(1, '\0'), {other}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_in(c.bytes), c.keys) << c.what;
}

// Until the escape delay has passed, the start of a sequence is no key yet: a slow link that splits a
// sequence never makes ESC and letters of it.
TEST(KeyDecoder, StartsOfKeysWaitForTheRest) {
  for (std::string start :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[15", "\x1bO", "\x1b[[", "\x1b\x1b[", "\xe2\x82", "\x1b\xc3"}) {
    // The message leaves out the first byte, which is ESC in most of these; for the lone ESC it is
    // empty.
    EXPECT_EQ(decode_key(start, false).length, 0u) << start.substr(1);
    const DecodedKey decided = decode_key(start, true);
    EXPECT_EQ(decided.length, start.size()) << start.substr(1);
    // Only the lone ESC may turn into the escape key. "\x1b[" must come out as one other key of
    // length 2, not as ESC with a "[" left over.
    EXPECT_EQ(decided.key == keys::escape, start == "\x1b") << start.substr(1);
  }
  // What follows a complete key is left for the next one.
  EXPECT_EQ(decode_key("\x1b[Ax", false).length, 3u);
  // The ESC at the end may start a sequence, but it must not hold back the complete "x" before it.
  EXPECT_EQ(decode_key("x\x1b", false).length, 1u);
}

}  // namespace
