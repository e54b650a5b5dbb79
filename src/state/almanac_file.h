#pragma once
#include <string_view>

#include "platform/files.h"
#include "state/program_state.h"

// almanac.dat: "MM-DD(text)" event lines, "Ltext" for the pane's label, "PORT=COMn:" for the dialer.
inline constexpr std::string_view almanac_file = "almanac.dat";

// Returns the number of "PORT=" lines that named no port, for the caller to tell the user.
int load_almanac(ProgramState& state, FileSystem& files);
// The program only ever appends to this file.
FileResult append_almanac_line(FileSystem& files, std::string_view text);
