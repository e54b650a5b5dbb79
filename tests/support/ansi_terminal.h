#pragma once
#include <string>

#include "host/terminal/screen_painter.h"

// The strings of an ANSI terminal with 256 colours and late wrapping, as the painter's tests and
// benchmark give them; `background_erase` says whether an erase fills with the background set (bce).
inline TerminalStrings ansi_strings(bool background_erase = false) {
  TerminalStrings s;
  s.move = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
  s.foreground = [](int c) { return "\x1b[38;5;" + std::to_string(c) + "m"; };
  s.background = [](int c) { return "\x1b[48;5;" + std::to_string(c) + "m"; };
  s.reset = "\x1b[m";
  s.bold = "\x1b[1m";
  s.blink = "\x1b[5m";
  s.reverse = "\x1b[7m";
  s.clear = "\x1b[H\x1b[J";
  s.erase_line = "\x1b[K";
  s.hide_cursor = "\x1b[?25l";
  s.show_cursor = "\x1b[?25h";
  s.wraps_late = true;
  s.background_erase = background_erase;
  return s;
}
