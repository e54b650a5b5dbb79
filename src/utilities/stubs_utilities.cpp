// Placeholder until the utilities land.
#include "utilities/calculator.h"
#include "utilities/countdown_timer.h"
#include "utilities/phone_dialer.h"

// None of the three stages reads the state or touches the platform; each hands control straight
// back to the clock screen.
Stage run_countdown_timer(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
Stage run_calculator(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
void draw_calculator_box(Console&) {}
std::string wait_for_key(Console& console) { return console.wait_for_key(); }
Stage run_phone_dialer(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
