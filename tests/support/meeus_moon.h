#pragma once
// A second reckoning of the moon, for checking the program's: the formulas of Meeus's Astronomical
// Algorithms (2nd ed., chapters 7, 22, 25, 47, 48 and 49), written out here with nothing taken from
// the program or from libnova. Good to a minute or two for the phases, a few arc seconds for the
// longitude and a few tenths of a percent for the lit part: plenty to judge a panel by.
// Moments are Julian days in UT.
namespace meeus {

double julian_day(int year, int month, double day);
// TT - UT in seconds (Espenak and Meeus's polynomials, 1961 to 2050).
double delta_t_seconds(double year);

// The moment of a true phase: k whole for the new moons counted from the one of 6 January 2000,
// k + 0.25 for the first quarter after it, k + 0.5 for the full moon, k + 0.75 for the last quarter.
double phase_moment(double k);
// The k of the lunation whose new moon is the last one on or before jd, give or take one.
double lunation_near(double jd);

struct Moon {
  double longitude;    // apparent, of date, degrees 0-360
  double latitude;     // degrees
  double declination;  // apparent, degrees
  double lit_fraction;
};
Moon moon_at(double jd);

// The sun's apparent longitude of date, degrees 0-360.
double sun_longitude(double jd);

}  // namespace meeus
