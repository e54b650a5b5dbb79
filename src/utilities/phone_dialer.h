#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage run_phone_dialer(ProgramState& state, Platform& platform);
