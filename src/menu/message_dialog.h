#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The screen message, typed in the message box until it fits.
Stage screen_message_command(ProgramState& state, Platform& platform);
