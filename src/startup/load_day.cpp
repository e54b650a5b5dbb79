/*
 * Reads the notepad, alarm, almanac and month files into the day's state, then works out its
 * facts. A fault in one file does not stop the rest: it is listed in the DayLoad returned, and the
 * options decide whether the part already read is kept.
 */
#include "startup/load_day.h"

#include <string_view>

#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "almanac/history.h"
#include "state/data_files.h"
#include "state/month_file.h"

namespace {
// Whether a reader met a fault in its file rather than no file at all.
bool read_in_part(const FileResult& read) {
  // A missing file, or a name that is no regular file, is not listed as a fault.
  return !read && read.error != std::errc::no_such_file_or_directory && read.error != FileFault::not_a_regular_file;
}

// Notes the fault of a file read in part; true when its part has to go.
bool fault_of(DayLoad& load, std::string_view name, const FileResult& read, const DayLoadOptions& options) {
  if (!read_in_part(read)) return false;
  load.faults.push_back(std::string(name) + ": " + read.reason());
  // The fault is listed either way; without whole_files_only the part read stays.
  return options.whole_files_only;
}

void read_notepad(ProgramState& state, FileSystem& files, const DayLoadOptions& options, DayLoad& load) {
  const NotepadFileRead notes = load_notepad(state, files, options.most_notes);
  load.notes_left_out = notes.not_kept;
  if (!fault_of(load, notepad_file, notes.result, options)) return;
  // An emptied notepad is one empty line, with the count 0 as that line's index.
  state.notepad_lines.assign(1, "");
  state.notepad_count = 0;
  load.notes_left_out = 0;
}
}  // namespace

DayLoad load_day(ProgramState& state, FileSystem& files, int hour, const TimeZone& zone,
                 const DayLoadOptions& options) {
  DayLoad load;
  if (options.notepad) read_notepad(state, files, options, load);
  if (fault_of(load, alarm_file, load_alarm(state, files), options)) state.alarm = AlarmRecord{};
  const AlmanacFileRead almanac = load_almanac(state, files);
  load.invalid_ports = almanac.invalid_ports;
  if (fault_of(load, almanac_file, almanac.result, options)) state.today_event.clear();
  MonthFileRead month = read_month_file(files, state.today);
  if (fault_of(load, month_file_name(state.today.month_value()), month.result, options)) month.records.clear();

  recompute_almanac(state, hour, zone);
  // Follows recompute_almanac because it reads day_number from the facts; the leap-day correction
  // then finds the history in place.
  state.facts.history = history_of_day(month.records, weekday_number(state.facts.day_number));
  apply_leap_day_correction(state.facts);
  return load;
}

// Gives a reason only when all 15 names are missing, three fixed files and twelve month files; a
// single one found gives nullopt.
std::optional<std::string> no_data_files(FileSystem& files) {
  for (const std::string_view name : {notepad_file, alarm_file, almanac_file})
    if (files.exists(name)) return std::nullopt;
  for (int month = 1; month <= 12; ++month)
    if (files.exists(month_file_name(month))) return std::nullopt;
  return "no data file (notepad.dat, almanac.dat, ...)";
}
