/*
 * Fills the day's facts from the state's date: first the calendar values, which the classic moon
 * then reads from the same facts, then the moon by the chosen model.
 */
#include "almanac/almanac.h"

#include "almanac/calendar.h"
#include "almanac/moon.h"
#include "almanac/sky_moon.h"
#include "platform/text.h"

void recompute_almanac(ProgramState& state, int hour, const TimeZone& zone) {
  AlmanacFacts& facts = state.facts;
  facts.month = static_cast<float>(state.today.month_value());
  facts.day = static_cast<float>(state.today.day_value());
  facts.year = static_cast<float>(state.today.year_value());
  facts.days_before_month = days_before_month(facts.month);
  facts.days_in_year = days_in_year(facts.year);
  facts.day_of_year = facts.days_before_month + facts.day;
  facts.day_number = day_number(facts.year, facts.month, facts.day);
  if (state.moon_model == MoonModel::sky) {
    compute_sky_moon(facts, hour, zone);
  } else {
    compute_moon(facts, hour);
    // Cleared so that phase_text falls back on its date rule, not on an answer left by the sky
    // model.
    facts.harvest_moon.reset();
  }
}

void apply_leap_day_correction(AlmanacFacts& facts) {
  // Adds a day on every call, so call it once after each recomputation, which sets day_of_year
  // afresh.
  if (is_leap_year(facts.year) && facts.month > 2) facts.day_of_year = facts.day_of_year + 1;
}

std::optional<MoonModel> moon_model_named(std::string_view name) {
  if (same_letters(name, "classic")) return MoonModel::classic;
  if (same_letters(name, "sky")) return MoonModel::sky;
  return std::nullopt;
}
