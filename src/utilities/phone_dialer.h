/*
 * Declares the stage that has the modem dial a typed number.
 */
#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage run_phone_dialer(ProgramState& state, Platform& platform);
