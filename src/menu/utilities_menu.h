/*
 * Declares the stage that offers the utilities and returns the chosen one.
 */
#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

Stage utilities_menu(ProgramState& state, Platform& platform);
