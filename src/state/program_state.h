#pragma once

// The state layer: the one ProgramState that every stage shares, the Stage names, the built-in
// tables and quotations, and the data files' records with their readers and writers side by side.
// It may use platform/ alone. Nothing here draws or asks the user anything.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/date_text.h"
#include "platform/files.h"

// The one record of everything the stages share. Numbers that the almanac prints are single
// precision, as the figures shown depend on it.

// none: no alarm was ever set or read from alrm.dat.
enum class AlarmState { none, enabled, disabled };

struct AlarmRecord {
  std::string alarm_date;
  std::string alarm_time;
  std::string alarm_message;
  AlarmState alarm_state = AlarmState::none;
  bool operator==(const AlarmRecord&) const = default;
};

struct HistoryEntry {
  std::string text;
  std::string year;  // four blanks for a line shown without its year
  bool born = false;
};

inline constexpr int history_limit = 15;

// Where the moon's facts come from: the almanac's own mean-motion count, or the moon's true place in
// the sky (ALMANAC_MOON).
enum class MoonModel { classic, sky };

struct AlmanacFacts {
  float month = 0;
  float day = 0;
  float year = 0;
  float days_before_month = 0;
  float day_of_year = 0;
  float days_in_year = 0;
  float day_number = 0;
  float moon_day_count = 0;  // classic model only; 0 with the sky
  float moon_age = 0;
  float display_age = 0;
  int phase_index = 0;
  int lit_percent = 0;
  int sidereal_day = 0;  // classic model only; 0 with the sky
  int moon_sign = 1;
  std::string moon_event;
  // Whether today's full moon is the one nearest the September equinox, where the sky model says;
  // unset, the calendar window of the harvest moon decides.
  std::optional<bool> harvest_moon;
  std::vector<HistoryEntry> history;  // at most history_limit, in file order
};

// What the left pane of the clock screen shows.
enum class LeftPane { calendar, notepad };

struct ColourScheme {
  int scheme_fg = 15;
  int screen_bg = 1;
  int box_bg = 12;
  int frame_colour = 11;
  int time_bg = 2;
};

// notepad.dat, alrm.dat, almanac.dat and today's month file, in that order.
using DataFileStamps = std::array<FileStamp, 4>;

struct ProgramState {
  DateText today;  // for all almanac work
  std::string command_tail;
  bool chimes_off = false;
  bool tick_off = false;

  // Today's note lines; the entry at notepad_count holds the "*" of the last block read. Every
  // line is kept, however many; the pane shows at most seven.
  std::vector<std::string> notepad_lines{""};
  int notepad_count = 0;
  LeftPane notepad_shown = LeftPane::calendar;
  // A digest of each of today's blocks as read, so that deleting today's notes deletes only those
  // this copy showed, not one that another program added since.
  std::vector<std::uint64_t> notepad_blocks;

  std::string screen_message;
  int quote_index = 1;  // odd, 1 to 361
  std::string today_event;
  std::string pane_label;
  int pane_label_length = 0;
  std::string com_port;  // "COM1:", "COM2:" or empty
  AlarmRecord alarm;
  bool alarm_ringing = false;
  // While the alarm rings: when its tune ends, in seconds of the local wall clock; below 0 until it starts.
  double alarm_tune_ends = -1;
  std::string alarm_command_fault;  // why the alarm command could not start, told once the alarm is stored
  std::string clock_key;
  int sync_minutes = 0;  // the clock starts a calendar sync every so many minutes of the day; 0: never

  MoonModel moon_model = MoonModel::classic;
  AlmanacFacts facts;

  int scheme_number = 0;
  ColourScheme scheme;
  bool menu_mode = false;
  bool note_box_mode = false;

  // clock loop
  int clock_hour = 0;
  std::string cycle_minute;
  std::string cycle_second;
  // The loop's last reading of the clock, in seconds of the local wall clock; below 0 before the first.
  double loop_seen_at = -1;
  bool loop_paused = false;         // gave way to the menu since that reading
  std::string midnight_noticed_on;  // the date whose midnight last added the notice
  // As the clock last found them; empty before the first look.
  std::optional<DataFileStamps> data_file_stamps;

  int exit_status = 0;  // of the program, when it ends
};
