#pragma once
#include <string>
#include <string_view>

#include "state/program_state.h"

// The remarks on the moon's course; the two equator crossings differ in one letter's case.
inline constexpr std::string_view moon_runs_low = "Moon Runs Low";
inline constexpr std::string_view moon_rides_high = "Moon Rides High";
inline constexpr std::string_view moon_on_equator_going_north = "Moon On Equator";
inline constexpr std::string_view moon_on_equator_going_south = "Moon on Equator";

// Reads year, day, month and days_before_month from facts; writes the moon values.
void compute_moon(AlmanacFacts& facts, int hour);
std::string phase_text(const AlmanacFacts& facts);
// The age as shown: to one decimal, half a tenth rounding up.
float shown_moon_age(float display_age);
// The name of a sign 1-12; empty for any other number.
std::string_view zodiac_name(int sign);

// The two halves of compute_moon, for a recomputation that puts other steps between them.
// Age, phase and illuminated percentage, at the given hour of the day.
void compute_moon_age(AlmanacFacts& facts, int hour);
// Sidereal day, zodiac sign and course remark; depends on the date alone.
void compute_moon_place(AlmanacFacts& facts);
// The phase for a display age: the quarter window it lies in, else the estimate.
int quarter_window_phase(float display_age, int estimate);
// Whole percent of the disc lit at a moon age, 0-100.
int illuminated_percent(float moon_age);
