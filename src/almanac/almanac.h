#pragma once

// The almanac layer: pure computation over today's date. Calendar arithmetic, the moon models, and
// the history entries of the day. It may use state/ and platform/'s text services; it reads no
// file and no clock, and talks to no user. startup/load_day.h reads the day's files and has the
// almanac worked out from them.
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "state/program_state.h"

// The calendar facts and the moon for today at the given hour of the day (0-23), by the state's
// moon model; the zone places the local day in the sky. The history of the day is worked out apart,
// by history_of_day, once the weekday is known.
void recompute_almanac(ProgramState& state, int hour, const TimeZone& zone);
// Adds the leap day to day_of_year after February of a leap year.
void apply_leap_day_correction(AlmanacFacts& facts);
// The model an ALMANAC_MOON value names ("classic" or "sky", in any case); nothing for another.
std::optional<MoonModel> moon_model_named(std::string_view name);
