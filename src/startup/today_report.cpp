/*
 * Loads a day and sets it out as text, either as a labelled report or as a single line.
 * load_report_day fills the state first; the compose functions then read it without changing it,
 * and the caller carries the number of notes left out from one to the other. Report entries go
 * through add_labelled, which has break_at_words fit them beside the label column, while the
 * single line takes just the first piece of the event.
 */
#include "startup/today_report.h"

#include <algorithm>
#include <string>

#include "almanac/calendar.h"
#include "almanac/history.h"
#include "almanac/moon.h"
#include "platform/text.h"
#include "startup/load_day.h"

namespace {

// The longest label, "Moon's Place:", has 13 characters, so two blanks follow it; the text gets
// the other 80 - 15 = 65 columns.
constexpr std::size_t label_width = 15;

// A figure as the clock prints it, without the blank that stands for its sign.
std::string figure(double x) {
  std::string text = number_text(x);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text;
}

std::string without_trailing_blanks(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// The label in its column, then the text, broken to the width; later pieces under the first.
void add_labelled(std::vector<std::string>& report, std::string_view label, std::string_view text) {
  std::string lead(label);
  lead.resize(label_width, ' ');
  // Empty text still comes back as one piece, so the label gets its line even then.
  for (const std::string& piece : break_at_words(text, report_width - label_width)) {
    report.push_back(without_trailing_blanks(lead + piece));
    lead.assign(label_width, ' ');
  }
}

void add_labelled_list(std::vector<std::string>& report, std::string_view label,
                       const std::vector<std::string>& texts) {
  // The label goes with the first text alone. An empty list adds nothing, so a day without notes
  // has no "Notes:" line.
  for (std::size_t i = 0; i < texts.size(); ++i) add_labelled(report, i == 0 ? label : "", texts[i]);
}

std::string weekday_and_date(const ProgramState& state) {
  const AlmanacFacts& f = state.facts;
  return std::string(weekday_name(f.day_number)) + " " + date_line(state.today, f.day);
}

std::string phase_and_light(const AlmanacFacts& f) { return phase_text(f) + " " + figure(f.lit_percent) + "%"; }

bool alarm_set_for_today(const ProgramState& state) {
  // The dates are compared as text, so the alarm's must be written exactly as today's is.
  return state.alarm.alarm_state == AlarmState::enabled && state.alarm.alarm_date == state.today.text();
}

std::vector<std::string> todays_notes(const ProgramState& state) {
  const auto count = static_cast<std::size_t>(state.notepad_count);
  // The lines can hold a slot past the last note, so the count and not the size says where the
  // notes end. Taking the smaller of the two keeps the range inside the vector.
  return {state.notepad_lines.begin(), state.notepad_lines.begin() + std::min(count, state.notepad_lines.size())};
}

std::vector<std::string> history_lines(const AlmanacFacts& f) {
  std::vector<std::string> lines;
  for (const HistoryEntry& entry : f.history) lines.push_back(history_entry_line(entry));
  return lines;
}
}  // namespace

// The readers keep what they read before a read error, as the clock does; a report of half a file
// would look whole, so the part goes.
ReportDay load_report_day(ProgramState& state, FileSystem& files, int hour, const TimeZone& zone) {
  DayLoad load = load_day(state, files, hour, zone, {.most_notes = report_notes, .whole_files_only = true});
  return {std::move(load.faults), load.notes_left_out};
}

std::vector<std::string> compose_today_report(const ProgramState& state, std::size_t notes_left_out) {
  const AlmanacFacts& f = state.facts;
  std::vector<std::string> report;
  add_labelled(report, "Date:", weekday_and_date(state));
  add_labelled(report, "Day of year:", figure(f.day_of_year));
  // Day 60 of 365 leaves 305, and the last day of the year leaves 0.
  add_labelled(report, "Days to go:", figure(f.days_in_year - f.day_of_year));
  add_labelled(report, "Moon's Age:", figure(shown_moon_age(f.display_age)) + " days");
  add_labelled(report, "Moon's Place:", zodiac_name(f.moon_sign));
  add_labelled(report, "Phase:", phase_and_light(f));
  if (!f.moon_event.empty()) add_labelled(report, "", f.moon_event);
  if (!state.today_event.empty()) add_labelled(report, "Event:", state.today_event);
  add_labelled_list(report, "Notes:", todays_notes(state));
  if (notes_left_out > 0)
    add_labelled(report, "",
                 "(" + std::to_string(notes_left_out) + (notes_left_out == 1 ? " more note)" : " more notes)"));
  if (alarm_set_for_today(state)) {
    // The first five characters drop the seconds: "07:30:35" is shown as "07:30".
    add_labelled(report, "Alarm:", state.alarm.alarm_time.substr(0, 5) + " " + state.alarm.alarm_message);
  }
  add_labelled_list(report, "History:", history_lines(f));
  return report;
}

std::string compose_today_line(const ProgramState& state) {
  std::string line = weekday_and_date(state) + "  " + phase_and_light(state.facts);
  constexpr std::string_view gap = "  ";
  // At least one column must be left for the event: the subtraction below is unsigned, and a width
  // of 0 would give no piece for front(). A line of 77 leaves 80 - 77 - 2 = 1 column; one of 78
  // goes without the event.
  if (!state.today_event.empty() && line.size() + gap.size() < report_width)
    line += std::string(gap) + break_at_words(state.today_event, report_width - line.size() - gap.size()).front();
  return without_trailing_blanks(line);
}

std::vector<std::string> break_at_words(std::string_view text, std::size_t width) {
  std::vector<std::string> pieces;
  if (width == 0) return pieces;
  // Leading blanks belong to the text (a history entry without a year starts with ten), so a break
  // is only looked for after the first character that is not one.
  const std::size_t first_word = std::min(text.find_first_not_of(' '), text.size());
  bool first = true;
  while (text.size() > width) {
    const std::size_t from = first ? first_word : 0;
    // The search includes position width itself, so a piece may fill the width exactly: "one two
    // three" at width 7 finds the blank at 7 and gives "one two", then "three".
    std::size_t cut = text.rfind(' ', width);
    // With no usable blank the word is cut at the width. The cut is therefore at least 1, so the
    // text shrinks on each pass and the loop ends.
    if (cut == std::string_view::npos || cut <= from) cut = width;
    std::string_view piece = text.substr(0, cut);
    while (piece.size() > from && piece.back() == ' ') piece.remove_suffix(1);
    pieces.emplace_back(piece);
    text.remove_prefix(cut);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    first = false;
  }
  // Blanks at the end of the text can leave nothing after a break, and no empty piece is added for
  // them; empty text alone gives one.
  if (!text.empty() || pieces.empty()) pieces.emplace_back(text);
  return pieces;
}
