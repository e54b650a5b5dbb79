#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/local_time.h"
#include "platform/platform.h"
#include "state/program_state.h"
#include "state/stage.h"

// The clock's calendar sync: at each turn of a minute of the day that `sync_minutes` divides, a sync is
// started as a process of its own, which the clock never waits for.
void start_sync_when_due(const ProgramState& state, Shell& shell, std::string_view minute);

// A sync that failed is told by the usual failure report, at a cycle that lets the report end before
// the turn of the minute and while no alarm rings; nothing otherwise.
std::optional<Stage> tell_sync_failure(ProgramState& state, Platform& platform, const LocalTime& reading);

// The report's text: a reason too long for its two lines is cut at a blank, the cut marked by "...".
std::string sync_failure_text(std::string_view failure);
