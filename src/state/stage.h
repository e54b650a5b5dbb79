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
