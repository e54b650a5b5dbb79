/*
 * Declares the date and time dialogue, which returns the next stage.
 */
#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage set_date_time(ProgramState& state, Platform& platform);
