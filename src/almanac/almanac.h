#pragma once
#include "platform/platform.h"
#include "state/program_state.h"

// The calendar facts, the moon and the history of the day for today at the clock's hour.
void recompute_almanac(ProgramState& state, Platform& platform);
// Adds the leap day to day_of_year after February of a leap year.
void apply_leap_day_correction(AlmanacFacts& facts);
