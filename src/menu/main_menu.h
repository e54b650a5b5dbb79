#pragma once
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// Takes clock_key: no key ticks and runs the next cycle, ESC the exit screen, others the menu.
Stage open_main_menu(ProgramState& state, Platform& platform);
// The start of the main menu: drawn afresh with item 1 marked; returns the item's stage.
Stage main_menu(ProgramState& state, Platform& platform);
Stage exit_screen(ProgramState& state, Platform& platform);
Stage command_shell(ProgramState& state, Platform& platform);
Stage toggle_pane(ProgramState& state, Platform& platform);
