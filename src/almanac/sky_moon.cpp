#include "almanac/sky_moon.h"

#include <libnova/dynamical_time.h>
#include <libnova/julian_day.h>
#include <libnova/lunar.h>
#include <libnova/nutation.h>
#include <libnova/precession.h>
#include <libnova/solar.h>
#include <libnova/transform.h>
#include <libnova/utility.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "almanac/moon.h"

namespace {
constexpr double unix_epoch = 2440587.5;  // Julian day of 1970-01-01 00:00 UTC
constexpr double synodic_month = 29.530589;
constexpr double elongation_per_day = 360 / synodic_month;
constexpr double sun_per_day = 360 / 365.2422;
// libnova leaves out the lunar terms below this share of the largest: about 3 arc seconds, six
// seconds of the moon's motion, for a thirtieth of the time of the whole series.
constexpr double lunar_precision = 1e-6;
constexpr double moment_tolerance = 10.0 / seconds_per_day;
constexpr double aberration = 20.4898 / 3600;  // degrees at one astronomical unit
// A minute: the sign of the declination's change over it tells which way the moon is going.
constexpr double declination_step = 60.0 / seconds_per_day;

// libnova gives the moon and the sun on the ecliptic and equinox of J2000; the signs and the
// declination are counted from the equinox of date, some 0.4 degrees further on by 2026.
ln_equ_posn equatorial_of_date(ln_lnlat_posn j2000, double jde) {
  ln_equ_posn at_j2000{};
  ln_equ_posn of_date{};
  ln_get_equ_from_ecl(&j2000, JD2000, &at_j2000);
  ln_get_equ_prec2(&at_j2000, JD2000, jde, &of_date);
  return of_date;
}

double apparent_longitude(ln_equ_posn of_date, double jde, const ln_nutation& nutation) {
  ln_lnlat_posn ecliptic{};
  ln_get_ecl_from_equ(&of_date, jde, &ecliptic);
  return ecliptic.lng + nutation.longitude;
}

struct MoonPlace {
  double longitude;    // apparent, of date, 0-360
  double declination;  // of date
};

MoonPlace moon_place(double jde, const ln_nutation& nutation) {
  ln_lnlat_posn j2000{};
  ln_get_lunar_ecl_coords(jde, &j2000, lunar_precision);
  const ln_equ_posn of_date = equatorial_of_date(j2000, jde);
  return {ln_range_degrees(apparent_longitude(of_date, jde, nutation)), of_date.dec};
}

// The sun's latitude, under an arc second, is left out.
double sun_longitude(double jde, const ln_nutation& nutation) {
  ln_helio_posn sun{};
  ln_get_solar_geom_coords(jde, &sun);
  const double longitude = apparent_longitude(equatorial_of_date({sun.L, 0}, jde), jde, nutation);
  return ln_range_degrees(longitude - aberration / sun.R);
}

ln_nutation nutation_at(double jde) {
  ln_nutation nutation{};
  ln_get_nutation(jde, &nutation);
  return nutation;
}

struct Sky {
  MoonPlace moon;
  double elongation;  // the moon's apparent longitude less the sun's, 0-360
};

// libnova's TT - UT grows faster than the real one after 2010 (137 s for 2026 against about 69), which
// moves a phase's moment by a minute: far inside what the panel shows.
Sky sky_at(double jd) {
  const double jde = ln_get_jde(jd);
  const ln_nutation nutation = nutation_at(jde);
  const MoonPlace moon = moon_place(jde, nutation);
  return {moon, ln_range_degrees(moon.longitude - sun_longitude(jde, nutation))};
}

double elongation_at(double jd) { return sky_at(jd).elongation; }

double declination_at(double jd) {
  const double jde = ln_get_jde(jd);
  return moon_place(jde, nutation_at(jde)).declination;
}

double sun_longitude_at(double jd) {
  const double jde = ln_get_jde(jd);
  return sun_longitude(jde, nutation_at(jde));
}

// The moment at which an angle that grows about `per_day` a day reaches `target`, by secant steps
// from `start`, where it stands `start_miss` degrees past the target (the caller says which way
// round the circle counts).
template <class Angle>
double moment_of_angle(Angle angle, double target, double per_day, double start, double start_miss) {
  double t0 = start;
  double miss0 = start_miss;
  double t1 = start - start_miss / per_day;
  for (int step = 0; step < 12 && std::abs(t1 - t0) > moment_tolerance; ++step) {
    const double miss1 = std::remainder(angle(t1) - target, 360.0);
    if (!std::isfinite(miss1) || miss1 == miss0) break;
    const double t2 = t1 - miss1 * (t1 - t0) / (miss1 - miss0);
    t0 = t1;
    miss0 = miss1;
    t1 = t2;
  }
  return t1;
}

double elongation_of(LunarPhase phase) { return 90.0 * static_cast<int>(phase); }

// The phase names' entries 4 to 7 are the quarters: New, First Quarter, Full, Last Quarter.
int quarter_name(int quarter) { return 4 + quarter % 4; }

// The quarter whose moment the day holds, else the moon's quarter of the circle at the hour, which
// the whole day then shares (Waxing Crescent, Waxing Gibbous, Waning Gibbous, Waning Crescent).
int phase_of_day(double at_start, double at_end, double at_hour) {
  if (at_end < at_start) at_end += 360;
  const double next_quarter = std::ceil(at_start / 90);
  if (next_quarter * 90 < at_end) return quarter_name(static_cast<int>(next_quarter));
  return static_cast<int>(at_hour / 90) % 4;
}

// A turn of the declination within the day: a crossing of the equator, or a greatest or least.
std::string_view remark_of_day(double start, double end, double at_start, double at_end) {
  if (at_start <= 0 && at_end > 0) return moon_on_equator_going_north;
  if (at_start >= 0 && at_end < 0) return moon_on_equator_going_south;
  const bool rising_at_start = declination_at(start + declination_step) > at_start;
  const bool rising_at_end = declination_at(end + declination_step) > at_end;
  if (rising_at_start && !rising_at_end) return moon_rides_high;
  if (!rising_at_start && rising_at_end) return moon_runs_low;
  return "";
}

// Full moons are 29.1 to 30 days apart: one within 14.55 days of the equinox is the nearest, one more
// than 15 days from it is not, and in between the full moon on the equinox's other side decides.
bool nearest_to_september_equinox(double full_moon, int year) {
  const double equinox = september_equinox(year);
  const double away = full_moon - equinox;
  if (std::abs(away) <= 14.55) return true;
  if (std::abs(away) > 15) return false;
  const double other = phase_moment(LunarPhase::full_moon, full_moon - std::copysign(synodic_month, away));
  return std::abs(away) < std::abs(other - equinox);
}

// ARIES, the first sign from the equinox, is entry 7 of the zodiac names, which start at LIBRA.
int sign_of(double longitude) { return (static_cast<int>(longitude / 30) + 6) % 12 + 1; }

// A date field as a whole number; the date entry checks the month and the day but not the year, which
// may read 9E99. The calendar arithmetic carries days and months past their ends into the next.
int date_field(float x, int low, int high) {
  if (!(x >= static_cast<float>(low))) return low;
  return x > static_cast<float>(high) ? high : static_cast<int>(x);
}

int whole_percent(double fraction) {
  const double percent = std::floor(fraction * 100);
  if (!(percent >= 0)) return 0;
  return static_cast<int>(std::min(percent, 100.0));
}

}  // namespace

double phase_moment(LunarPhase phase, double near) {
  const double target = elongation_of(phase);
  return moment_of_angle(elongation_at, target, elongation_per_day, near,
                         std::remainder(elongation_at(near) - target, 360.0));
}

double september_equinox(int year) {
  ln_date around{year, 9, 22, 12, 0, 0};
  const double near = ln_get_julian_day(&around);
  return moment_of_angle(sun_longitude_at, 180, sun_per_day, near, std::remainder(sun_longitude_at(near) - 180, 360.0));
}

double utc_julian_day(const LocalTime& local, const TimeZone& zone) {
  return unix_epoch + (to_serial(local) - zone.utc_offset_seconds(local)) / seconds_per_day;
}

void compute_sky_moon(AlmanacFacts& f, int hour, const TimeZone& zone) {
  const LocalTime midnight{date_field(f.year, -999, 9999), date_field(f.month, -99, 99), date_field(f.day, -99, 99)};
  const LocalTime next_midnight = from_serial(to_serial(midnight) + seconds_per_day);
  LocalTime at_hour = midnight;
  at_hour.hour = hour;
  const double start = utc_julian_day(midnight, zone);
  const double end = utc_julian_day(next_midnight, zone);
  const double moment = utc_julian_day(at_hour, zone);

  const Sky sky_start = sky_at(start);
  const Sky sky_end = sky_at(end);
  const Sky sky_now = sky_at(moment);

  const double new_moon = moment_of_angle(elongation_at, 0, elongation_per_day, moment, sky_now.elongation);
  const double age = std::max(moment - new_moon, 0.0);
  f.moon_age = std::isfinite(age) ? static_cast<float>(age) : 0.0f;
  f.display_age = f.moon_age;
  f.phase_index = phase_of_day(sky_start.elongation, sky_end.elongation, sky_now.elongation);
  f.lit_percent = whole_percent(ln_get_lunar_disk(ln_get_jde(moment)));
  f.moon_sign = sign_of(sky_now.moon.longitude);
  f.moon_event = remark_of_day(start, end, sky_start.moon.declination, sky_end.moon.declination);
  f.harvest_moon = false;
  if (f.phase_index == quarter_name(static_cast<int>(LunarPhase::full_moon))) {
    const double full_moon = moment_of_angle(elongation_at, 180, elongation_per_day, start,
                                             std::remainder(sky_start.elongation - 180, 360.0));
    f.harvest_moon = nearest_to_september_equinox(full_moon, static_cast<int>(f.year));
  }
  f.moon_day_count = 0;
  f.sidereal_day = 0;
}
