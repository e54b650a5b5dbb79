/*
 * Lets draw_left_pane print the day's almanac facts beside either pane.
 */
#pragma once
#include "platform/console.h"
#include "state/program_state.h"

void draw_almanac_panel(const ProgramState& state, Console& console);
