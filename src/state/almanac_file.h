#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "state/program_state.h"

// almanac.dat: "MM-DD(text)" event lines, "Ltext" for the pane's label, "PORT=COMn:" for the dialer.
inline constexpr std::string_view almanac_file = "almanac.dat";

struct AlmanacFileRead {
  FileResult result;      // a fault leaves what was read before it
  int invalid_ports = 0;  // "PORT=" lines that named no port, for the caller to tell the user
};
AlmanacFileRead load_almanac(ProgramState& state, FileSystem& files);
FileResult append_almanac_line(FileSystem& files, std::string_view text);
// The lines that `choose` picks once it has seen the file's lines, appended in one write (all of
// them or none) in one step under the file's lock: two programs adding the same line at once both
// see it once it is there.
FileResult append_new_almanac_lines(
    FileSystem& files, const std::function<std::vector<std::string>(const std::vector<std::string>& there)>& choose);
// Every line equal to this one goes, the others stay in their order. Only an import's or a sync's
// removal of an event rewrites the file. Fails when almanac.dat is missing, cannot be read whole or
// cannot be written.
FileResult remove_almanac_line(FileSystem& files, std::string_view line);
