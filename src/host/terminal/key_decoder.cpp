#include "host/terminal/key_decoder.h"

#include <array>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace {

constexpr char esc = '\x1b';

std::string extended(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// Alt with a letter or a digit gives the PC's scan code of that key; Alt with anything else has none.
std::string alt_key(unsigned char c) {
  constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr int row_start[] = {0x10, 0x1e, 0x2c};
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    const std::size_t at = rows[r].find(static_cast<char>(c));
    if (at != std::string_view::npos) return extended(row_start[r] + static_cast<int>(at));
  }
  if (c >= '1' && c <= '9') return extended(0x78 + (c - '1'));
  if (c == '0') return extended(0x81);
  return keys::other;
}

// The final letter of an arrow, Home, End or keypad-centre sequence (CSI or SS3 alike).
std::string cursor_key(char final_byte) {
  switch (final_byte) {
    case 'A': return keys::up;
    case 'B': return keys::down;
    case 'C': return keys::right;
    case 'D': return keys::left;
    case 'H': return keys::home;
    case 'F': return keys::end;
    case 'E': return "5";  // the keypad's centre with Num Lock off
    case 'P': return keys::function_key(1);
    case 'Q': return keys::function_key(2);
    case 'R': return keys::function_key(3);
    case 'S': return keys::function_key(4);
    default: return keys::other;
  }
}

// ESC [ n ~ as the PC and VT families number their editing and function keys.
std::string tilde_key(int n) {
  switch (n) {
    case 1:
    case 7: return keys::home;
    case 2: return keys::insert;
    case 3: return keys::del;
    case 4:
    case 8: return keys::end;
    case 5: return keys::page_up;
    case 6: return keys::page_down;
    case 200: return paste_start;
    case 201: return paste_end;
    default: break;
  }
  constexpr std::array<int, 12> function_numbers = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (std::size_t f = 0; f < function_numbers.size(); ++f) {
    if (n == function_numbers[f]) return keys::function_key(static_cast<int>(f) + 1);
  }
  return keys::other;
}

// The keypad in application mode: ESC O and a letter for its ENTER, operators, point and digits.
std::string keypad_key(char c) {
  if (c == 'M') return keys::enter;
  if (c == 'X') return "=";
  if (c >= 'j' && c <= 'y') return std::string(1, "*+,-./0123456789"[c - 'j']);
  return cursor_key(c);
}

bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7e; }
bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3f; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2f; }

// ESC [ parameters intermediates final. Any modifier (a second parameter) makes the key one of no code.
DecodedKey control_sequence(std::string_view bytes, bool complete) {
  std::size_t i = 2;
  if (bytes.size() > 2 && bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A-E
    if (bytes.size() < 4) return {complete ? keys::other : std::string(), complete ? bytes.size() : 0};
    const char c = bytes[3];
    return {c >= 'A' && c <= 'E' ? keys::function_key(c - 'A' + 1) : keys::other, 4};
  }
  int first = -1;
  bool modified = false;
  int field = 0;
  while (i < bytes.size() && is_parameter(static_cast<unsigned char>(bytes[i]))) {
    const char c = bytes[i++];
    if (c == ';') {
      ++field;
    } else if (c >= '0' && c <= '9') {
      if (field == 0) first = (first < 0 ? 0 : first) * 10 + (c - '0');
      else if (c != '1') modified = true;
    } else {
      modified = true;  // private parameters: no key of a keyboard
    }
    if (first > 999) first = 999;
  }
  while (i < bytes.size() && is_intermediate(static_cast<unsigned char>(bytes[i]))) ++i, modified = true;
  if (i == bytes.size()) return {complete ? keys::other : std::string(), complete ? i : 0};
  const auto final_byte = static_cast<unsigned char>(bytes[i]);
  if (!is_final(final_byte)) return {keys::other, i};  // broken off: what follows is a key of its own
  std::string key = keys::other;
  if (!modified) {
    if (final_byte == '~') key = tilde_key(first);
    else if (final_byte == 'Z') key = keys::shift_tab;
    else if (first <= 1) key = cursor_key(static_cast<char>(final_byte));
  }
  return {key, i + 1};
}

// ESC O and one letter; a modifier may stand between (ESC O 5 A).
DecodedKey single_shift(std::string_view bytes, bool complete) {
  std::size_t i = 2;
  while (i < bytes.size() && is_parameter(static_cast<unsigned char>(bytes[i]))) ++i;
  if (i == bytes.size()) return {complete ? (i == 2 ? alt_key('O') : keys::other) : std::string(), complete ? i : 0};
  if (!is_final(static_cast<unsigned char>(bytes[i]))) return {keys::other, i};
  return {i == 2 ? keypad_key(bytes[i]) : keys::other, i + 1};
}

DecodedKey character(std::string_view bytes, bool complete) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  switch (lead) {
    case '\r':
    case '\n': return {keys::enter, 1};
    case 127:
    case '\b': return {keys::backspace, 1};
    case 0: return {keys::other, 1};
    default: break;
  }
  const std::size_t length = utf8_length(lead);
  if (length == 0) return {keys::other, 1};
  char32_t ch = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {complete ? keys::other : std::string(), complete ? k : 0};
    const auto next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xc0) != 0x80) return {keys::other, k};
    ch = ch << 6 | (next & 0x3f);
  }
  const int code = unicode_to_cp437(ch);
  return {code < 0 ? keys::unstorable : std::string(1, static_cast<char>(code)), length};
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool complete) {
  if (bytes[0] != esc) return character(bytes, complete);
  if (bytes.size() == 1) return {complete ? keys::escape : std::string(), complete ? 1u : 0u};
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second == '[') return control_sequence(bytes, complete);
  if (second == 'O') return single_shift(bytes, complete);
  if (second == esc) {
    // Alt with a key that itself starts with ESC: the whole of it is one key of no code.
    if (bytes.size() > 2 && bytes[2] == esc) return {keys::other, 2};
    DecodedKey inner = decode_key(bytes.substr(1), complete);
    return {inner.length == 0 ? std::string() : keys::other, inner.length == 0 ? 0 : inner.length + 1};
  }
  if (second >= 0x20 && second < 0x7f) return {alt_key(second), 2};
  DecodedKey inner = character(bytes.substr(1), complete);  // Alt with a control key or a character beyond ASCII
  return {inner.length == 0 ? std::string() : keys::other, inner.length == 0 ? 0 : inner.length + 1};
}
