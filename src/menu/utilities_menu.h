#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage utilities_menu(ProgramState& state, Platform& platform);
