#pragma once
#include "platform/console.h"
#include "startup/program_state.h"

void draw_notepad_lines(ProgramState& state, Console& console);
