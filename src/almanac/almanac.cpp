/*
 * Fills state.facts from the date text and the hour, each step using fields set by earlier ones.
 */
#include "almanac/almanac.h"

#include "almanac/calendar.h"
#include "almanac/moon.h"

void recompute_almanac(ProgramState& state, int hour) {
  AlmanacFacts& facts = state.facts;
  const ParsedDate date = parse_today(state.today);
  facts.month = date.month;
  facts.day = date.day;
  facts.year = date.year;
  facts.days_before_month = days_before_month(facts.month);
  // Reads the date fields and days_before_month, so it must follow them.
  compute_moon_age(facts, hour);
  facts.days_in_year = days_in_year(facts.year);
  facts.day_of_year = facts.days_before_month + facts.day;
  compute_moon_place(facts);
  facts.day_number = day_number(facts.year, facts.month, facts.day);
}

void apply_leap_day_correction(AlmanacFacts& facts) {
  // Not idempotent: call once per recomputation, or day 61 becomes 62.
  if (is_leap_year(facts.year) && facts.month > 2) facts.day_of_year = facts.day_of_year + 1;
}
