#pragma once

// The menu layer: the main menu and the commands it opens (exit screen, shell, date and time,
// alarm, notepad maintenance, screen message, history, the utilities menu). Each is a stage that
// returns the next one. It may use screen/ for the menu box and the alarm, dialogue/ for the boxes and
// colours of its dialogues, almanac/, state/ and platform/.
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The marked item of the main menu. The menu starts at item 1 whenever it opens, so the marker
// lives only as long as the stage runs.
inline constexpr int first_item_row = 6;
struct MenuMarker {
  int menu_row = first_item_row;
  int menu_choice = 1;
};

// The start of the main menu: drawn afresh with item 1 marked; returns the item's stage.
Stage main_menu(ProgramState& state, Platform& platform);
// The same, leaving the marker where the caller can read it.
Stage main_menu(ProgramState& state, Platform& platform, MenuMarker& marker_at);
Stage exit_screen(ProgramState& state, Platform& platform);
Stage command_shell(ProgramState& state, Platform& platform);
Stage toggle_pane(ProgramState& state, Platform& platform);
