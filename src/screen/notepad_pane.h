#pragma once
#include "platform/console.h"
#include "state/program_state.h"

void draw_notepad_lines(ProgramState& state, Console& console);
