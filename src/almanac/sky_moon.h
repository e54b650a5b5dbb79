#pragma once
// The moon as it stands in the sky, from libnova (its lunar theory is ELP 2000-82B, its sun VSOP87),
// in the almanac's terms: the age since the last true new moon, the phase of the day, the lit part
// of the disc, the sign of the moon's apparent ecliptic longitude of date and the turns of its
// declination. Moments are Julian days in UTC.
#include "platform/clock.h"
#include "state/program_state.h"

// The four phases, in the order of the moon's elongation from the sun: 0, 90, 180 and 270 degrees.
enum class LunarPhase { new_moon, first_quarter, full_moon, last_quarter };

// The moment of the phase nearest to `near`, which must lie within about ten days of it.
double phase_moment(LunarPhase phase, double near);

// The moment of the September equinox of a year.
double september_equinox(int year);

// The Julian day (UTC) of a local time in a zone.
double utc_julian_day(const LocalTime& local, const TimeZone& zone);

// Reads year, month and day from facts and writes the moon values for that local date at the
// hour (0-23): the phase and the remark of the whole local day, the age, lit part and sign at the
// hour.
void compute_sky_moon(AlmanacFacts& facts, int hour, const TimeZone& zone);
