/*
 * Draws the clock screen from the back to the front: the title box, the right box with its label,
 * then the calendar or notepad with the almanac panel. The three drawing entries chain, each going
 * on into the next unless the menu is up. They read the colours that advance_colour_scheme put
 * into the state, so that step comes first. Text is printed after its box, whose blank rows would
 * wipe it out.
 */
#include "screen/frame.h"

#include <string>
#include <string_view>

#include "dialogue/shadowed_box.h"
#include "platform/text.h"
#include "screen/calendar_pane.h"
#include "screen/panel.h"

namespace {
// Painted as shadow, frame, interior, each over the one before. The numbers are first row, last
// row, first column and width: the title's interior covers rows 1 to 3 from column 30, 21 wide.
struct BoxGeometry {
  BoxName name;
  BlankRows shadow;
  BlankRows frame;  // width 0: the box has no frame
  BlankRows interior;
  // Where both members name box_bg, text printed straight after draw_box would not show, so the
  // caller sets its colours first.
  int ColourScheme::*interior_fg;
  int ColourScheme::*interior_bg;
};

using S = ColourScheme;
constexpr BoxGeometry boxes[] = {
    {BoxName::title, {2, 4, 32, 21}, {0, 0, 0, 0}, {1, 3, 30, 21}, &S::scheme_fg, &S::box_bg},
    {BoxName::right, {7, 17, 43, 36}, {6, 16, 41, 36}, {7, 15, 43, 32}, &S::box_bg, &S::box_bg},
    {BoxName::menu, {5, 17, 24, 36}, {4, 16, 22, 36}, {5, 15, 24, 32}, &S::box_bg, &S::box_bg},
    {BoxName::notepad, {7, 17, 4, 36}, {6, 16, 2, 36}, {7, 15, 4, 32}, &S::box_bg, &S::box_bg},
    {BoxName::note_entry, {7, 15, 24, 36}, {6, 14, 22, 36}, {7, 13, 24, 32}, &S::box_bg, &S::box_bg},
    {BoxName::message, {20, 22, 7, 70}, {0, 0, 0, 0}, {19, 21, 5, 70}, &S::scheme_fg, &S::box_bg},
    {BoxName::time, {3, 5, 6, 13}, {0, 0, 0, 0}, {2, 4, 4, 13}, &S::scheme_fg, &S::time_bg},
    {BoxName::date, {3, 5, 65, 13}, {0, 0, 0, 0}, {2, 4, 63, 13}, &S::scheme_fg, &S::time_bg},
};

constexpr std::string_view title_line = "   Corvane Almanac   ";
constexpr std::string_view default_label = "Almanac";
constexpr std::size_t title_field = 32;  // the right box's inside

std::string_view pane_title(const ProgramState& state) {
  return state.pane_label_length == 0 ? default_label : std::string_view(state.pane_label);
}
}  // namespace

// Leaves pane_label_length alone: while that is 0, pane_title goes on giving the default.
void settle_pane_label(ProgramState& state) { state.pane_label = pane_title(state); }

void draw_box(BoxName name, const ColourScheme& scheme, Console& console) {
  for (const BoxGeometry& box : boxes) {
    if (box.name != name) continue;
    use_colours(console, shadow_colours);
    fill_blank_rows(box.shadow, console);
    console.colour(scheme.frame_colour, scheme.frame_colour);
    fill_blank_rows(box.frame, console);
    console.colour(scheme.*box.interior_fg, scheme.*box.interior_bg);
    fill_blank_rows(box.interior, console);
    return;
  }
}

void advance_colour_scheme(ProgramState& state) {
  static constexpr ColourScheme schemes[] = {{15, 1, 12, 11, 2}, {14, 4, 1, 10, 13}};
  // Runs 1, 2, 1, 2: from 2 the number reaches 3 and goes back to 1, which picks schemes[0].
  if (++state.scheme_number > 2) state.scheme_number = 1;
  state.scheme = schemes[state.scheme_number - 1];
}

void draw_clock_screen(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  console.colour(s.scheme_fg, s.screen_bg, s.screen_bg);
  console.clear();
  draw_box(BoxName::title, s, console);
  console.print_line_at(2, 30, title_line);
  draw_right_box(state, console);
}

void draw_right_box(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  // The menu's frame spans columns 22 to 57, across both panes, so neither is drawn in this mode.
  if (state.menu_mode) {
    console.colour(s.scheme_fg, s.screen_bg);
    console.print_line_at(2, 36, "MAIN MENU");
    draw_box(BoxName::menu, s, console);
    return;
  }
  draw_box(BoxName::right, s, console);
  console.colour(s.scheme_fg, s.box_bg);
  const std::string_view title = text_part(pane_title(state), 1, title_field);
  // "Almanac" has 7 letters: 58 - 3.5 = 54.5, which rounds to the even 54.
  const int col = whole(58 - static_cast<double>(title.size()) / 2);
  console.print_at(7, col < 1 ? 1 : col, title);
  draw_left_pane(state, console);
}

void draw_left_pane(const ProgramState& state, Console& console) {
  const ColourScheme& s = state.scheme;
  if (state.notepad_shown == LeftPane::calendar) {
    draw_month_calendar(state, console);
    draw_almanac_panel(state, console);
    return;
  }
  draw_box(state.note_box_mode ? BoxName::note_entry : BoxName::notepad, s, console);
  console.colour(s.scheme_fg, s.box_bg);
  // The entry box stays empty, with the colours already set for text.
  if (state.note_box_mode) return;
  console.print_line_at(7, 17, "Notepad");
  console.print_line_at(8, 4, std::string(32, '\xCD'));
  draw_almanac_panel(state, console);
}
