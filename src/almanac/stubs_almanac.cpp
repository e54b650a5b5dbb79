// Placeholder until the almanac calculations land.
#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "almanac/history.h"
#include "almanac/moon.h"

void recompute_almanac(ProgramState&, Platform&) {}
void apply_leap_day_correction(AlmanacFacts&) {}
void read_history(ProgramState&, FileSystem&) {}
// Hands back the clock screen's stage, so a dispatcher loop carries on there instead of ending at
// exit.
Stage show_history(ProgramState&, Platform&) { return Stage::redraw_clock_screen; }
