/*
 * Declares the drawing of the state's current month on the console.
 */
#pragma once
#include "platform/console.h"
#include "state/program_state.h"

void draw_month_calendar(const ProgramState& state, Console& console);
