#pragma once

// The application layer: the dispatcher that runs a stage and returns the next, and main.cpp, which
// builds the host platform. The only layer that may include every other one.
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage run_stage(Stage stage, ProgramState& state, Platform& platform);
// Runs stages from `first` until exit (or until `last` has run, for tests); returns the stage
// that would run next.
Stage run_stages(Stage first, ProgramState& state, Platform& platform, Stage last = Stage::exit);
