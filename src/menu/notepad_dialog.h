/*
 * Declares the notepad maintenance stage, which returns the stage to run next.
 */
#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage notepad_maintenance(ProgramState& state, Platform& platform);
