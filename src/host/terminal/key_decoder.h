#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The keys in the bytes a terminal sends, as the program's key texts (platform/keyboard.h). Terminals
// differ in what they send for one key (either keypad mode, the sequences of several families), so
// sequences are read by their form, whatever TERM says. Only a lone ESC is ESC: Alt+key, function and
// keypad keys and sequences of no known key are keys of their own, never ESC followed by letters.
// The marks a terminal sets around pasted text once asked to (bracketed paste); they are decoded as these
// texts, which are no key of the program's.
inline const std::string paste_start = "\x1b[200~";
inline const std::string paste_end = "\x1b[201~";

struct DecodedKey {
  std::string key;         // the key text; keys::other for a key the program has no code for, keys::unstorable
                           // for a character outside code page 437
  std::size_t length = 0;  // bytes it took; 0 when the bytes are only the start of a key
};

// The first key in bytes (which are not empty). With complete, nothing more will come for this key
// (the escape delay has passed), so a start of a key is decided as whatever it is so far.
DecodedKey decode_key(std::string_view bytes, bool complete);
