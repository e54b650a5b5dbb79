#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage notepad_maintenance(ProgramState& state, Platform& platform);
