#pragma once
#include "platform/clock.h"
#include "state/program_state.h"

// The loop stops while the menu or a command is on the screen.
void note_loop_paused(ProgramState& state);
// Every reading of the clock loop's cycle. After a pause, or when the clock has moved on by more than
// a few seconds since the last reading (a machine resumed, the system's time stepped), what fell due
// meanwhile comes now: an alarm rings, late and once, and a midnight passed adds its notice once.
// True when the screen must show it. Nothing that fell due before the program started comes, and a
// clock that went back brings nothing again.
bool catch_up_with_clock(ProgramState& state, const LocalTime& reading);
