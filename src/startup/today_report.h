#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "state/program_state.h"

// The day's almanac as plain text, for a login shell, a status bar or a script: the same readers and
// the same recomputation as the clock screen, printed instead of drawn.

// state.today holds the date. Reads the data files as start-up does and works the almanac out at
// the given hour in the zone. A missing file leaves its part out; a file that cannot be read whole leaves its
// part out too, and is named in the faults ("alrm.dat: Permission denied") for standard error. Of today's
// notes it keeps as many as the clock's notepad pane shows, and counts the rest, so that a report
// holds a screen's worth whatever the file holds.
struct ReportDay {
  std::vector<std::string> faults;
  std::size_t notes_left_out = 0;
};
ReportDay load_report_day(ProgramState& state, FileSystem& files, int hour, const TimeZone& zone);

inline constexpr std::size_t report_notes = 7;

// Labelled lines, none wider than report_width, in code page 437; the notes left out are counted
// after the notes.
std::vector<std::string> compose_today_report(const ProgramState& state, std::size_t notes_left_out = 0);

// One line of at most report_width columns: the weekday, the date, the phase and its percentage and
// today's event, the event cut at a word where the line would be too long.
std::string compose_today_line(const ProgramState& state);

inline constexpr std::size_t report_width = 80;

// The pieces of a text at most `width` columns wide, broken at the last blank that fits (the blanks at
// a break dropped), or cut where a word alone is wider. Leading blanks stay with the first piece.
std::vector<std::string> break_at_words(std::string_view text, std::size_t width);
