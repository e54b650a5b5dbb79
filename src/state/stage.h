#pragma once

// Every stage does its work and returns the next one; main runs them until exit.
enum class Stage {
  start,
  reload_all,
  reload_from_alarm,
  choose_quotation,
  redraw_clock_screen,
  clock_cycle,
  minute_path,
  ring_alarm,
  open_main_menu,
  main_menu,  // the start of the main menu, drawn afresh with item 1 marked
  exit_screen,
  command_shell,
  set_date_time,
  set_alarm,
  notepad_maintenance,
  screen_message,
  show_history,
  toggle_pane,
  utilities_menu,
  countdown_timer,
  calculator,
  phone_dialer,
  add_event_mode,
  exit,
};

// Where a command goes on after a failure it does not handle: a file it cannot open or write, a
// division by zero, a port it cannot open.
inline constexpr Stage failure_fallback = Stage::choose_quotation;
