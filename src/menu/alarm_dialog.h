/*
 * Declares the alarm dialogue, which returns the stage to run next.
 */
#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage set_alarm(ProgramState& state, Platform& platform);
