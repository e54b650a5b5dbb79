#pragma once
#include <string_view>

#include "platform/shell.h"
#include "state/program_state.h"

// The clock's calendar sync: at each turn of a minute of the day that `sync_minutes` divides, a sync is
// started as a process of its own, which the clock never waits for.
void start_sync_when_due(const ProgramState& state, Shell& shell, std::string_view minute);
