/*
 * Declares the stage that counts down the minutes the user enters.
 */
#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage run_countdown_timer(ProgramState& state, Platform& platform);
