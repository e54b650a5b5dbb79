/*
 * Turns a pair of CGA colours into the colour numbers and attributes sent to a terminal.
 * choose_colour_mode settles the mode from the terminal's colour count and the user's setting, and
 * pen_for translates pairs under that mode. The table for 256 colours is computed at compile time,
 * so a lookup only reads an array.
 */
#include "host/terminal/terminal_colours.h"

#include <array>

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb cga_rgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The first 16 entries are the ones a theme remaps, so they are never chosen.
constexpr Rgb palette_rgb(int index) {
  if (index >= 232) {
    const int grey = 8 + 10 * (index - 232);
    return {grey, grey, grey};
  }
  constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  // Three base-6 digits pick red, green and blue: index 196 gives cube 180, digits 5, 0, 0 and so
  // {255, 0, 0}.
  return {levels[cube / 36], levels[cube / 6 % 6], levels[cube % 6]};
}

constexpr int distance(Rgb a, Rgb b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

constexpr std::array<int, 16> nearest_entries() {
  std::array<int, 16> entries{};
  for (int colour = 0; colour < 16; ++colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
      // A tie keeps the lower index. For {0xAA, 0xAA, 0xAA} the cube's 175s are at distance 75 but
      // the ramp's 168s at 12, so entry 248 wins.
      if (distance(palette_rgb(index), cga_rgb[colour]) < distance(palette_rgb(best), cga_rgb[colour])) best = index;
    }
    entries[static_cast<std::size_t>(colour)] = best;
  }
  return entries;
}

constexpr std::array<int, 16> cga_entries = nearest_entries();

// CGA order (black, blue, green, cyan, red, magenta, brown, white) to the terminal's ANSI order.
constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

int cga_palette_index(int colour) { return cga_entries[static_cast<std::size_t>(colour & 15)]; }

bool is_colours_setting(std::string_view setting) {
  return setting.empty() || setting == "cga" || setting == "terminal";
}

bool choose_colour_mode(int colours, std::string_view setting, ColourMode& mode) {
  if (!is_colours_setting(setting)) return false;
  if (colours >= 256) {
    mode = setting == "terminal" ? ColourMode::sixteen : ColourMode::cga;
  } else if (colours >= 16) {
    mode = ColourMode::sixteen;
  } else if (colours >= 8) {
    mode = ColourMode::eight;
  } else {
    mode = ColourMode::none;
  }
  return true;
}

Pen pen_for(ColourMode mode, int fg, int bg, bool blink) {
  fg &= 15;
  bg &= 15;
  Pen pen;
  pen.blink = blink;
  switch (mode) {
    case ColourMode::cga:
      pen.fg = cga_palette_index(fg);
      pen.bg = cga_palette_index(bg);
      break;
    case ColourMode::sixteen:
      // The bright bit stays out of the reordering: colour 9 becomes 4 + 8 = 12.
      pen.fg = ansi[fg & 7] + (fg & 8);
      pen.bg = ansi[bg & 7] + (bg & 8);
      break;
    case ColourMode::eight:
      pen.fg = ansi[fg & 7];
      pen.bg = ansi[bg & 7];
      pen.bold = fg >= 8;
      break;
    case ColourMode::none:
      pen.bold = fg >= 8;
      pen.reverse = bg != 0;
      break;
  }
  return pen;
}
