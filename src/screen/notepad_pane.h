#pragma once
#include "platform/console.h"
#include "state/program_state.h"

// The pane shows notepad_lines 0 to 6; a longer notepad is cut to them when the clock screen is
// redrawn, until start-up reads the notepad again.
inline constexpr int last_shown_note = 6;
void limit_notes_to_pane(ProgramState& state);
void draw_notepad_lines(const ProgramState& state, Console& console);
