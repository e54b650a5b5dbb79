/*
 * Drives the program as a chain of stages: run_stage calls the one function that belongs to a
 * stage, and that function's return value names the stage to run next. run_stages repeats this
 * until exit comes up. Whatever one stage leaves for another travels in the state and platform
 * references, as the loop itself keeps only the stage.
 */
#include "app/dispatcher.h"

#include "menu/alarm_dialog.h"
#include "menu/date_time_dialog.h"
#include "menu/history_screen.h"
#include "menu/main_menu.h"
#include "menu/message_dialog.h"
#include "menu/notepad_dialog.h"
#include "menu/utilities_menu.h"
#include "screen/alarm.h"
#include "screen/clock_loop.h"
#include "startup/add_event.h"
#include "startup/startup.h"
#include "utilities/utilities.h"

Stage run_stage(Stage stage, ProgramState& state, Platform& platform) {
  // Without a default label, a compiler can warn when a new Stage has no case here.
  switch (stage) {
    case Stage::start: return run_start(state, platform);
    case Stage::reload_all: return reload_all(state, platform);
    case Stage::reload_from_alarm: return reload_from_alarm(state, platform);
    case Stage::choose_quotation: return choose_quotation(state, platform);
    case Stage::redraw_clock_screen: return redraw_clock_screen(state, platform);
    case Stage::clock_cycle: return clock_cycle(state, platform);
    case Stage::minute_path: return minute_path(state, platform);
    case Stage::ring_alarm: return ring_alarm(state, platform);
    case Stage::open_main_menu: return open_main_menu(state, platform);
    case Stage::main_menu: return main_menu(state, platform);
    case Stage::exit_screen: return exit_screen(state, platform);
    case Stage::command_shell: return command_shell(state, platform);
    case Stage::set_date_time: return set_date_time(state, platform);
    case Stage::set_alarm: return set_alarm(state, platform);
    case Stage::notepad_maintenance: return notepad_maintenance(state, platform);
    case Stage::screen_message: return screen_message_command(state, platform);
    case Stage::show_history: return show_history(state, platform);
    case Stage::toggle_pane: return toggle_pane(state, platform);
    case Stage::utilities_menu: return utilities_menu(state, platform);
    case Stage::countdown_timer: return run_countdown_timer(state, platform);
    case Stage::calculator: return run_calculator(state, platform);
    case Stage::phone_dialer: return run_phone_dialer(state, platform);
    case Stage::add_event_mode: return run_add_event_mode(state, platform);
    case Stage::exit: return Stage::exit;
  }
  // Reached only by a value that matches no case; it ends the loop.
  return Stage::exit;
}

Stage run_stages(Stage first, ProgramState& state, Platform& platform, Stage last) {
  Stage next = first;
  // A first stage of exit runs nothing and is returned at once.
  while (next != Stage::exit) {
    const Stage ran = next;
    next = run_stage(ran, state, platform);
    // Compared after the run, so `last` itself has run and its successor is returned unrun: with
    // start as both first and last, run_start runs once. The default, exit, never matches here
    // because the loop condition stops it first.
    if (ran == last) break;
  }
  return next;
}
