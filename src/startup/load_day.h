#pragma once
// The one load of a day, for the clock's reloads, the day's report, import and export: the data files
// are read first (the readers of state/), then the almanac is worked out once from today and what
// they hold (almanac/).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "state/program_state.h"

struct DayLoadOptions {
  bool notepad = true;                // false keeps today's notes as they stand
  std::size_t most_notes = SIZE_MAX;  // of today's notes; the rest are counted
  // A part whose file could not be read whole is left out, instead of kept as far as it was read.
  bool whole_files_only = false;
};

struct DayLoad {
  int invalid_ports = 0;  // "PORT=" lines of almanac.dat that named no port
  std::size_t notes_left_out = 0;
  std::vector<std::string> faults;  // one for each file not read whole: "alrm.dat: Permission denied"
};

// state.today holds the date and state.moon_model the model; the almanac is worked out at the given
// hour (0-23) in the zone. A missing file, or a FIFO or a device under its name, leaves its part as
// an empty file would. Nothing is written.
DayLoad load_day(ProgramState& state, FileSystem& files, int hour, const TimeZone& zone,
                 const DayLoadOptions& options = {});

// Why a load of the day would find nothing, for standard error: none of its files is there, said
// short enough to fit 80 columns beside the directory. Nothing when one is.
std::optional<std::string> no_data_files(FileSystem& files);
