#pragma once
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "state/stage.h"

// A command that meets a failure it does not handle itself says what failed and why on one line (two
// when the reason is long), in the colours the dialogue left, until a key or 5 seconds pass; then
// the clock screen comes back with a new quotation (the failure fallback).
Stage report_failure(Platform& platform, std::string_view message);

// The lines the report shows of a message: a reason long enough to pass the edge goes on to the next
// line, broken at a blank.
std::vector<std::string_view> report_lines(std::string_view message);
