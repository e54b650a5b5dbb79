#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Code page 437, the character set of every byte inside the program, and Unicode, which the
// terminal speaks.
char32_t cp437_to_unicode(unsigned char code);
// The code page 437 byte of a character, or -1 when the code page has none. ASCII maps to itself.
int unicode_to_cp437(char32_t ch);

// Bytes that one UTF-8 character takes, from its first byte; 0 for a byte that cannot start one.
std::size_t utf8_length(unsigned char lead);

// A character of the Basic Multilingual Plane as UTF-8; one beyond it becomes U+FFFD.
std::string bmp_char_utf8(char32_t ch);

// Code page 437 text as UTF-8, for text written to the terminal outside the screen.
std::string cp437_to_utf8(std::string_view text);
// One character as UTF-8, for the painter's thousands a frame.
std::string_view cp437_char_utf8(unsigned char code);

struct Cp437Text {
  std::string text;
  int replaced = 0;  // characters code page 437 lacks, each now a "?"; bytes that are no UTF-8 count too
};
// One line of UTF-8 (a calendar's, another program's message) in the code page. A tab becomes a blank;
// any other control character, and a character the code page has only as the glyph of a control byte
// (the arrow of byte 26, the end of a file), counts as replaced.
Cp437Text utf8_to_cp437_line(std::string_view utf8);
