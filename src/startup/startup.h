#pragma once

// The start-up layer: the first stage, the reload points that commands return to (reload_all,
// reload_from_alarm, choose_quotation) and add-event mode. It may use dialogue/, almanac/, state/
// and platform/; it names later stages only by their Stage values.
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The start-up sequence and its re-entry points. state.command_tail holds the raw command-line
// tail when the program starts.
Stage run_start(ProgramState& state, Platform& platform);
Stage reload_all(ProgramState& state, Platform& platform);
Stage reload_from_alarm(ProgramState& state, Platform& platform);
Stage choose_quotation(ProgramState& state, Platform& platform);

// Leading blanks dropped, a-z made capitals.
std::string normalise_command_tail(std::string_view raw);
// "NC" and "NT" anywhere in the tail, overlapping words included.
void scan_switches(ProgramState& state);
