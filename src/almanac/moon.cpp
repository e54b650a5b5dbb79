#include "almanac/moon.h"

#include <array>
#include <cmath>
#include <string_view>

#include "state/tables.h"

// Each named value is kept in single precision, as the almanac has always shown it; the
// expressions between them run in double. Rounding the lunations and their fraction matters:
// without it the age drifts in the fourth decimal.
namespace {
constexpr float synodic_month = 29.525f;
constexpr float sidereal_month = 27.321f;
constexpr float sidereal_year = 365.55f;

// A whole number from a real that is only out of range when the date was nonsense.
int whole_part(double x, int low, int high) {
  if (!(x >= low)) return low;
  if (x > high) return high;
  return static_cast<int>(std::floor(x));
}

struct Window {
  float above;
  float below;
  int phase;
};
// The new-moon window wraps around the end of the month, so it is tested on its own.
constexpr std::array<Window, 3> quarter_windows{{
    {6.5f, 8.5f, 5},
    {13.7f, 15.7f, 6},
    {21.5f, 23.5f, 7},
}};

struct Place {
  int sign;
  std::string_view event;
};
// Laid out by hand, a week of sidereal days to a line.
// clang-format off
constexpr std::array<Place, 28> places{{
    {1, ""}, {1, ""}, {2, ""}, {2, moon_runs_low}, {3, ""}, {3, ""}, {3, ""},
    {4, ""}, {4, ""}, {5, moon_on_equator_going_north}, {6, ""}, {6, ""}, {6, ""}, {6, ""},
    {7, ""}, {7, ""}, {8, ""}, {8, moon_rides_high}, {9, ""}, {9, ""}, {10, ""},
    {11, ""}, {11, ""}, {11, ""}, {12, moon_on_equator_going_south}, {12, ""}, {12, ""}, {1, ""},
}};
// clang-format on

}  // namespace

int illuminated_percent(float moon_age) {
  const float r = moon_age > 15 ? static_cast<float>(moon_age - (2.0 * moon_age - 30)) : moon_age;
  const float q = static_cast<float>(r / 15.0);
  return whole_part(static_cast<double>(q) * 100, 0, 100);
}
int quarter_window_phase(float display_age, int estimate) {
  if (display_age > 29.0f || display_age < 2.0f) return 4;
  for (const Window& w : quarter_windows)
    if (display_age > w.above && display_age < w.below) return w.phase;
  return estimate;
}

// The day count is zero at the new moon of 4 January 1992: 365 days a year (less 727083.1875,
// which puts day zero there), plus the days of the year, plus a leap day every four years. The
// twentieth of a day taken off each year makes up for most of the drift of the 29.525-day month,
// which is about eight minutes short of the true one. The moon ages 0.042 day (an hour) each hour of the day, and 7.38
// days is a quarter of the month, the first estimate of the phase.
void compute_moon_age(AlmanacFacts& f, int hour) {
  const float a = static_cast<float>(static_cast<double>(f.year) * 365 + -727083.1875f);
  const float b = static_cast<float>((f.year - 1992.0) / 4);
  f.moon_day_count = static_cast<float>(((f.days_before_month + static_cast<double>(a)) + f.day) + (b - 1.0));
  f.moon_day_count = static_cast<float>(f.moon_day_count - (f.year - 1992.0) / 20);

  const float lunations = static_cast<float>(f.moon_day_count / static_cast<double>(synodic_month));
  const float fraction = static_cast<float>(lunations - std::floor(static_cast<double>(lunations)));
  f.moon_age = static_cast<float>(static_cast<double>(fraction) * synodic_month);
  f.moon_age = static_cast<float>(f.moon_age + hour * static_cast<double>(0.042f) + 0.4f);

  int estimate = whole_part(f.moon_age / static_cast<double>(7.38f), 0, 7);
  if (estimate >= 5) estimate = 0;
  f.lit_percent = illuminated_percent(f.moon_age);

  f.display_age = static_cast<float>(f.moon_age - 0.5);
  // Outside the month it shows as 0; so does no age at all, from a year too large for the count
  // (the date entry takes 9E99).
  if (!(f.display_age >= 0 && f.display_age <= 29.5f)) f.display_age = 0;
  f.phase_index = quarter_window_phase(f.display_age, estimate);
}

// The moon's place among the signs: days since 1992 (a 365.55-day year) divided by the 27.321-day
// sidereal month; the day within that month picks the sign and any course remark.
void compute_moon_place(AlmanacFacts& f) {
  const float y = f.year - 1992.0f;
  const float s = static_cast<float>(static_cast<double>(sidereal_year) * y + f.days_before_month + f.day + 1);
  const float t = static_cast<float>(s / static_cast<double>(sidereal_month));
  const float g = static_cast<float>(t - std::floor(static_cast<double>(t)));
  const float k = static_cast<float>(static_cast<double>(g) * sidereal_month);
  f.sidereal_day = whole_part(k + 0.5, 0, 27);
  f.moon_sign = places[f.sidereal_day].sign;
  f.moon_event = places[f.sidereal_day].event;
}

void compute_moon(AlmanacFacts& facts, int hour) {
  compute_moon_age(facts, hour);
  compute_moon_place(facts);
}

std::string phase_text(const AlmanacFacts& f) {
  const bool harvest_time = f.harvest_moon.value_or((f.month == 9 && f.day > 9) || (f.month == 10 && f.day < 8));
  if (f.phase_index == 6 && harvest_time) return "Full Harvest";
  const int index = f.phase_index >= 0 && f.phase_index < 8 ? f.phase_index : 4;
  return std::string(phase_names[index]);
}

float shown_moon_age(float display_age) { return std::floor(display_age * 10.0f + 0.5f) / 10.0f; }

std::string_view zodiac_name(int sign) {
  return sign >= 1 && sign < static_cast<int>(zodiac_names.size()) ? zodiac_names[sign] : std::string_view{};
}
