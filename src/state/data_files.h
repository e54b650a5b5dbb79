#pragma once
// The three data files, each record's reader and writer side by side in a file of its own, and how a
// refused write is told.
#include <string>
#include <string_view>

#include "platform/files.h"
#include "state/alarm_file.h"
#include "state/almanac_file.h"
#include "state/notepad_file.h"

// "NOTEPAD.DAT could not be written (No space left on device); nothing was saved.", or for a file
// whose lock another program held too long "NOTEPAD.DAT is in use by another program; nothing was saved."
std::string file_failure_text(std::string_view file_name, const FileResult& result, std::string_view verb = "written",
                              std::string_view consequence = "nothing was saved");
