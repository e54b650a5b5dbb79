#include "platform/cp437.h"

#include <array>

namespace {

// Codes 0 to 31 and 127 show as the PC's graphic glyphs; 0 shows as a blank.
// Laid out by hand, a row of the code page to a line.
// clang-format off
constexpr std::array<char16_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_',
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Characters that users type for a glyph of the code page under another name.
struct Alias {
  char32_t ch;
  unsigned char code;
};
// These work only towards the code page: 0x03B2 becomes 0xE1, but 0xE1 still shows as the table's
// own glyph.
constexpr Alias aliases[] = {
    {0x03B2, 0xE1},  // beta for sharp s
    {0x03BC, 0xE6},  // mu for micro
    {0x2126, 0xEA},  // ohm for omega
    {0x2208, 0xEE},  // element of for epsilon
    {0x2211, 0xE4},  // n-ary sum for sigma
};

// Three bytes are enough, since a glyph is a single 16-bit value; size tells how many of them are
// used.
struct Utf8 {
  std::array<char, 3> bytes{};
  std::size_t size = 0;
};

// A character of the Basic Multilingual Plane.
constexpr Utf8 utf8_of(char32_t ch) {
  if (ch < 0x80) return {{static_cast<char>(ch), 0, 0}, 1};
  if (ch < 0x800) return {{static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
           static_cast<char>(0x80 | (ch & 0x3F))},
          3};
}

constexpr std::array<Utf8, 256> utf8_table = [] {
  std::array<Utf8, 256> table{};
  for (std::size_t code = 0; code < table.size(); ++code) table[code] = utf8_of(glyphs[code]);
  return table;
}();

}  // namespace

std::string_view cp437_char_utf8(unsigned char code) {
  const Utf8& u = utf8_table[code];
  // The view points into the static table, so it stays valid for the whole run and needs no copy.
  return {u.bytes.data(), u.size};
}

char32_t cp437_to_unicode(unsigned char code) { return glyphs[code]; }

std::string bmp_char_utf8(char32_t ch) {
  const Utf8 u = utf8_of(ch < 0x10000 ? ch : 0xFFFD);
  return {u.bytes.data(), u.size};
}

int unicode_to_cp437(char32_t ch) {
  // ASCII is returned before the table is searched, control characters included, so 10 stays 10.
  if (ch < 0x80) return static_cast<int>(ch);
  // The search starts at 0x7F because that code has a glyph outside ASCII, like the upper half.
  for (int code = 0x7F; code < 0x100; ++code) {
    if (glyphs[code] == ch) return code;
  }
  // Code 0 is left out: its glyph is the space, which has already been returned as 0x20.
  for (int code = 1; code < 0x20; ++code) {
    if (glyphs[code] == ch) return code;
  }
  // Only a character that the table lacks gets this far, so an alias cannot displace a real glyph.
  for (const Alias& alias : aliases) {
    if (alias.ch == ch) return alias.code;
  }
  return -1;
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  for (char c : text) out += cp437_char_utf8(static_cast<unsigned char>(c));
  return out;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Bytes 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could begin only overlong
  // forms of ASCII, so they all give 0.
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  // Unicode ends at 0x10FFFF, whose first byte is 0xF4; higher bytes start nothing.
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 0;
}

namespace {
// The character a UTF-8 sequence of `length` bytes holds, or -1 when it is no proper one.
long decode_utf8(std::string_view bytes, std::size_t length) {
  if (length == 0 || length > bytes.size()) return -1;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (length == 1) return lead;
  long ch = lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return -1;
    ch = ch << 6 | (next & 0x3f);
  }
  static constexpr long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (ch < smallest[length] || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return -1;
  return ch;
}
}  // namespace

Cp437Text utf8_to_cp437_line(std::string_view utf8) {
  Cp437Text out;
  out.text.reserve(utf8.size());
  while (!utf8.empty()) {
    std::size_t length = utf8_length(static_cast<unsigned char>(utf8[0]));
    const long ch = decode_utf8(utf8, length);
    if (ch < 0) length = 1;
    utf8.remove_prefix(length);
    if (ch == '\t') {
      out.text += ' ';
      continue;
    }
    // The code page's glyphs for the control bytes (an arrow for byte 26) stay out of the data files:
    // byte 26 would end the file for every reader.
    const int code = ch < 0x20 || ch == 0x7f ? -1 : unicode_to_cp437(static_cast<char32_t>(ch));
    if (code >= 0 && (code < 0x20 || code == 0x7f)) {
      out.text += '?';
      ++out.replaced;
      continue;
    }
    if (code < 0) {
      out.text += '?';
      ++out.replaced;
    } else {
      out.text += static_cast<char>(code);
    }
  }
  return out;
}
