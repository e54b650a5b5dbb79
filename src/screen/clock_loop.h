#pragma once

// The screen layer: the clock screen and what runs on it. Colour schemes and frame, the clock loop,
// chimes and the alarm, the almanac panel, the calendar and notepad panes. Drawing functions read a
// const ProgramState and write the console's grid; the stages around them make every change of
// state. It may use dialogue/, almanac/, state/ and platform/.
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage redraw_clock_screen(ProgramState& state, Platform& platform);
Stage clock_cycle(ProgramState& state, Platform& platform);
Stage minute_path(ProgramState& state, Platform& platform);
// Takes clock_key: no key ticks and runs the next cycle, ESC the exit screen, others the menu.
Stage open_main_menu(ProgramState& state, Platform& platform);
