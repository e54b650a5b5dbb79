#pragma once
#include <string_view>

// How the 16 CGA colours of the grid reach a terminal.
enum class ColourMode {
  none,     // no colours: bright text bold, any background reverse video
  eight,    // the terminal's 8 colours; bright text bold, bright backgrounds as their dark versions
  sixteen,  // the terminal's own 16 colours, as its theme shows them
  cga,      // the fixed 256-colour palette entries nearest the CGA values, whatever the theme
};

// The mode for a terminal with `colours` colours and the setting ALMANAC_COLOURS ("" for the default,
// "cga" or "terminal"); an unknown setting gives nothing.
bool choose_colour_mode(int colours, std::string_view setting, ColourMode& mode);
bool is_colours_setting(std::string_view setting);

// What the terminal is told for one cell: colour indexes in the terminal's numbering (-1: its default).
struct Pen {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Pen&) const = default;
};

Pen pen_for(ColourMode mode, int fg, int bg, bool blink);

// The entry of the xterm 256-colour palette (16-231 the colour cube, 232-255 the grey ramp) nearest to
// CGA colour 0-15.
int cga_palette_index(int colour);
