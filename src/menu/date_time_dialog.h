#pragma once
#include "platform/platform.h"
#include "startup/program_state.h"
#include "startup/stage.h"

Stage set_date_time(ProgramState& state, Platform& platform);
