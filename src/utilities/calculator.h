#pragma once
#include <string>

#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The calculator's own state. Every opening starts from an empty entry, so it lives only as long
// as the stage runs.
struct CalculatorTotal {
  float running_total = 0;
  std::string first_entry_text;
};

Stage run_calculator(ProgramState& state, Platform& platform);
// The same, leaving the total where the caller can read it.
Stage run_calculator(ProgramState& state, Platform& platform, CalculatorTotal& total);
