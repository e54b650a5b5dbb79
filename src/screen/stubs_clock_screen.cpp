// Placeholder until the clock screen lands: shows what was loaded and ends on ESC.
#include "screen/chimes.h"
#include "screen/clock_loop.h"
#include "screen/frame.h"
#include "startup/tables.h"

// Expects the loading stages to have run: choose_quotation leaves quote_index on the first line of
// a two-line quotation, which is why the line after it is printed too.
Stage redraw_clock_screen(ProgramState& state, Platform& p) {
  p.console.colour(15, 1);
  p.console.clear();
  p.console.print_line("today " + state.today);
  p.console.print_line("event " + state.today_event);
  p.console.print_line(std::string(quotes[state.quote_index]));
  p.console.print_line(std::string(quotes[state.quote_index + 1]));
  return Stage::clock_cycle;
}
// Returns to itself about once a second while no key comes, so the time text keeps moving. ESC
// ends the program, and any other key redraws the screen.
Stage clock_cycle(ProgramState& state, Platform& p) {
  p.console.locate(10, 1);
  p.console.print_line(p.clock.time_text());
  p.clock.sleep_or_key(1);
  state.clock_key = p.console.poll_key();
  return state.clock_key.empty() ? Stage::clock_cycle : (state.clock_key == "\x1b" ? Stage::exit : Stage::redraw_clock_screen);
}
Stage minute_path(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
// Goes straight on to the reload, which reads the alarm file again and ends in a redraw.
Stage ring_alarm(ProgramState&, Platform&) { return Stage::reload_from_alarm; }
void sound_tick(const ProgramState&, Platform&) {}
Stage minute_sound_step(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
bool check_alarm(ProgramState&, Platform&) { return false; }
void advance_colour_scheme(ProgramState&) {}
void draw_clock_screen(ProgramState&, Console&) {}
void draw_right_box(ProgramState&, Console&) {}
void draw_left_pane(ProgramState&, Console&) {}
