#pragma once
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "state/stage.h"

// A command that meets a failure it does not handle itself says what failed and why on one line (two
// when the reason is long), in the colours the dialogue left, until a key or 5 seconds pass; then
// the clock screen comes back with a new quotation (the failure fallback).
Stage report_failure(Platform& platform, std::string_view message);
// "NOTEPAD.DAT could not be written (No space left on device); nothing was saved."
std::string file_failure_text(std::string_view file_name, const FileResult& result, std::string_view verb = "written",
                              std::string_view consequence = "nothing was saved");
