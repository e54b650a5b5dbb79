#pragma once

// The almanac layer: pure computation over today's date. Calendar arithmetic, the moon models, and
// the history entries with the one parse and format of a history line. It may use state/ and
// platform/'s text and file services; it reads no clock and talks to no user, and only
// read_history reads a file.
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "state/program_state.h"

// The calendar facts and the moon for today at the given hour of the day (0-23), by the state's
// moon model; the zone places the local day in the sky. The history of the day is read apart, by
// read_history, once the facts are known.
void recompute_almanac(ProgramState& state, int hour, const TimeZone& zone);
// Adds the leap day to day_of_year after February of a leap year.
void apply_leap_day_correction(AlmanacFacts& facts);
// The model an ALMANAC_MOON value names ("classic" or "sky", in any case); nothing for another.
std::optional<MoonModel> moon_model_named(std::string_view name);
