/*
 * Reckons the moon's phases and place and the sun's longitude from sums of periodic terms. The
 * sums run on dynamical time (TT) while callers deal in UT, so delta_t_seconds is added on the way
 * into moon_at and sun_longitude and taken off the result of phase_moment. The two lunar routes
 * are separate: phase_moment corrects a mean date with the phase tables, while moon_at builds the
 * arguments once and feeds them to both position series. Angles stay in degrees, and the helpers
 * turn them to radians only for the library's functions. Nothing is stored between calls.
 */
#include "support/meeus_moon.h"

#include <array>
#include <cmath>

namespace meeus {
namespace {

constexpr double pi = 3.14159265358979323846;
double radians(double degrees) { return degrees * pi / 180; }
double degrees(double radians) { return radians * 180 / pi; }
double sin_d(double x) { return std::sin(radians(x)); }
double cos_d(double x) { return std::cos(radians(x)); }
// Brings an angle into 0 up to 360. fmod keeps the sign of its argument, so -390 first becomes -30
// and only the added turn makes it 330.
double circle(double x) {
  x = std::fmod(x, 360);
  return x < 0 ? x + 360 : x;
}

// A decimal year, good enough for choosing and evaluating the delta T polynomial: 2451545.0, noon
// on 1 January 2000, gives 2000 exactly.
double year_of(double jd) { return 2000 + (jd - 2451545.0) / 365.25; }
// UT to TT, with the difference turned from seconds into days. It is applied once for each moment;
// a day that has been through here must not go through again.
double ephemeris_day(double jd) { return jd + delta_t_seconds(year_of(jd)) / 86400; }
double centuries(double jde) { return (jde - 2451545.0) / 36525; }

// One periodic term of chapter 47: multiples of D, M, M', F and the coefficient.
struct Term {
  // The multipliers are whole numbers and may be negative; the coefficient keeps its table's unit,
  // so the sum has to be scaled by whoever asks for it.
  int d, m, mp, f;
  double coefficient;
};

// Table 47.A, the longitude (millionths of a degree).
constexpr std::array<Term, 59> longitude_terms{{
    {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},  {0, 0, 2, 0, 213618}, {0, 1, 0, 0, -185116},
    {0, 0, 0, 2, -114332}, {2, 0, -2, 0, 58793},   {2, -1, -1, 0, 57066}, {2, 0, 1, 0, 53322},  {2, -1, 0, 0, 45758},
    {0, 1, -1, 0, -40923}, {1, 0, 0, 0, -34720},   {0, 1, 1, 0, -30383},  {2, 0, 0, -2, 15327}, {0, 0, 1, 2, -12528},
    {0, 0, 1, -2, 10980},  {4, 0, -1, 0, 10675},   {0, 0, 3, 0, 10034},   {4, 0, -2, 0, 8548},  {2, 1, -1, 0, -7888},
    {2, 1, 0, 0, -6766},   {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},    {2, -1, 1, 0, 4036},  {2, 0, 2, 0, 3994},
    {4, 0, 0, 0, 3861},    {2, 0, -3, 0, 3665},    {0, 1, -2, 0, -2689},  {2, 0, -1, 2, -2602}, {2, -1, -2, 0, 2390},
    {1, 0, 1, 0, -2348},   {2, -2, 0, 0, 2236},    {0, 1, 2, 0, -2120},   {0, 2, 0, 0, -2069},  {2, -2, -1, 0, 2048},
    {2, 0, 1, -2, -1773},  {2, 0, 0, 2, -1595},    {4, -1, -1, 0, 1215},  {0, 0, 2, 2, -1110},  {3, 0, -1, 0, -892},
    {2, 1, 1, 0, -810},    {4, -1, -2, 0, 759},    {0, 2, -1, 0, -713},   {2, 2, -1, 0, -700},  {2, 1, -2, 0, 691},
    {2, -1, 0, -2, 596},   {4, 0, 1, 0, 549},      {0, 0, 4, 0, 537},     {4, -1, 0, 0, 520},   {1, 0, -2, 0, -487},
    {2, 1, 0, -2, -399},   {0, 0, 2, -2, -381},    {1, 1, 1, 0, 351},     {3, 0, -2, 0, -340},  {4, 0, -3, 0, 330},
    {2, -1, 2, 0, 327},    {0, 2, 1, 0, -323},     {1, 1, -1, 0, 299},    {2, 0, 3, 0, 294},
}};

// Table 47.B, the latitude (millionths of a degree).
constexpr std::array<Term, 60> latitude_terms{{
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237}, {2, 0, -1, 1, 55413},
    {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},   {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},
    {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},  {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},
    {2, -1, 0, 1, 2211},   {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},   {0, 1, 1, -1, -1410},
    {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},
    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},
    {2, 0, -2, 1, -451},   {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},   {0, 0, 1, 3, -283},
    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},     {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},
    {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},  {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},
    {1, 0, 1, -1, -164},   {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
}};

// The mean angles in degrees, not reduced to one turn, with e, the factor for the changing
// eccentricity of the earth's orbit, and t in centuries from 2000. arguments_at fills them by
// position, so the order of the fields and of its initialisers must stay the same.
struct Arguments {
  double l, d, m, mp, f, e, t;
};

Arguments arguments_at(double jde) {
  const double t = centuries(jde);
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  return {
      218.3164477 + 481267.88123421 * t - 0.0015786 * t2 + t3 / 538841 - t4 / 65194000,
      297.8501921 + 445267.1114034 * t - 0.0018819 * t2 + t3 / 545868 - t4 / 113065000,
      357.5291092 + 35999.0502909 * t - 0.0001536 * t2 + t3 / 24490000,
      134.9633964 + 477198.8675055 * t + 0.0087414 * t2 + t3 / 69699 - t4 / 14712000,
      93.2720950 + 483202.0175233 * t - 0.0036539 * t2 - t3 / 3526000 + t4 / 863310000,
      1 - 0.002516 * t - 0.0000074 * t2,
      t,
  };
}

// Sums one table for one moment, in the table's own millionths of a degree. The table's size is
// deduced, so the longitude and latitude tables share this code although they differ in length.
template <std::size_t n>
double series(const std::array<Term, n>& terms, const Arguments& a) {
  double sum = 0;
  for (const Term& term : terms) {
    const double angle = term.d * a.d + term.m * a.m + term.mp * a.mp + term.f * a.f;
    // A term takes one factor of e for each multiple of the sun's anomaly, whatever its sign: m of
    // 1 or -1 gives e, 2 gives e squared, and 0 leaves the coefficient alone. The tables go no
    // higher than 2.
    const double eccentricity = term.m == 0 ? 1 : (std::abs(term.m) == 1 ? a.e : a.e * a.e);
    sum += term.coefficient * eccentricity * sin_d(angle);
  }
  return sum;
}

struct Nutation {
  double longitude;  // degrees
  double obliquity;  // true obliquity, degrees
};

// Chapter 22, to half an arc second.
Nutation nutation_at(double jde) {
  const double t = centuries(jde);
  const double omega = 125.04452 - 1934.136261 * t;
  const double sun = 280.4665 + 36000.7698 * t;
  const double moon = 218.3165 + 481267.8813 * t;
  const double in_longitude =
      -17.20 * sin_d(omega) - 1.32 * sin_d(2 * sun) - 0.23 * sin_d(2 * moon) + 0.21 * sin_d(2 * omega);
  const double in_obliquity =
      9.20 * cos_d(omega) + 0.57 * cos_d(2 * sun) + 0.10 * cos_d(2 * moon) - 0.09 * cos_d(2 * omega);
  const double mean_obliquity = 23.4392911111 - (46.8150 * t + 0.00059 * t * t - 0.001813 * t * t * t) / 3600;
  return {in_longitude / 3600, mean_obliquity + in_obliquity / 3600};
}

// Chapter 49's periodic terms: coefficient, multiples of M, M', F and the power of E.
struct PhaseTerm {
  double coefficient;
  int m, mp, f, e_power;
};

// This table and the two after it must have the same length, since phase_moment picks one of them
// through a single reference type.
constexpr std::array<PhaseTerm, 15> new_moon_terms{{
    {-0.40720, 0, 1, 0, 0},
    {0.17241, 1, 0, 0, 1},
    {0.01608, 0, 2, 0, 0},
    {0.01039, 0, 0, 2, 0},
    {0.00739, -1, 1, 0, 1},
    {-0.00514, 1, 1, 0, 1},
    {0.00208, 2, 0, 0, 2},
    {-0.00111, 0, 1, -2, 0},
    {-0.00057, 0, 1, 2, 0},
    {0.00056, 1, 2, 0, 1},
    {-0.00042, 0, 3, 0, 0},
    {0.00042, 1, 0, 2, 1},
    {0.00038, 1, 0, -2, 1},
    {-0.00024, -1, 2, 0, 1},
    {-0.00007, 2, 1, 0, 0},
}};
constexpr std::array<PhaseTerm, 15> full_moon_terms{{
    {-0.40614, 0, 1, 0, 0},
    {0.17302, 1, 0, 0, 1},
    {0.01614, 0, 2, 0, 0},
    {0.01043, 0, 0, 2, 0},
    {0.00734, -1, 1, 0, 1},
    {-0.00515, 1, 1, 0, 1},
    {0.00209, 2, 0, 0, 2},
    {-0.00111, 0, 1, -2, 0},
    {-0.00057, 0, 1, 2, 0},
    {0.00056, 1, 2, 0, 1},
    {-0.00042, 0, 3, 0, 0},
    {0.00042, 1, 0, 2, 1},
    {0.00038, 1, 0, -2, 1},
    {-0.00024, -1, 2, 0, 1},
    {-0.00007, 2, 1, 0, 0},
}};
constexpr std::array<PhaseTerm, 15> quarter_terms{{
    {-0.62801, 0, 1, 0, 0},
    {0.17172, 1, 0, 0, 1},
    {-0.01183, 1, 1, 0, 1},
    {0.00862, 0, 2, 0, 0},
    {0.00804, 0, 0, 2, 0},
    {0.00454, -1, 1, 0, 1},
    {0.00204, 2, 0, 0, 2},
    {-0.00180, 0, 1, -2, 0},
    {-0.00070, 0, 1, 2, 0},
    {-0.00040, 0, 3, 0, 0},
    {-0.00034, -1, 2, 0, 1},
    {0.00032, 1, 0, 2, 1},
    {0.00032, 1, 0, -2, 1},
    {-0.00028, 2, 1, 0, 2},
    {0.00027, 1, 2, 0, 1},
}};

// The planetary arguments' start and rate per lunation, and each term's coefficient.
struct PlanetaryTerm {
  double start, per_lunation, coefficient;
};
// The first row has to stay first: phase_moment gives the row at index 0 an extra term in the
// square of the time.
constexpr std::array<PlanetaryTerm, 14> planetary_terms{{
    {299.77, 0.107408, 0.000325},
    {251.88, 0.016321, 0.000165},
    {251.83, 26.651886, 0.000164},
    {349.42, 36.412478, 0.000126},
    {84.66, 18.206239, 0.000110},
    {141.74, 53.303771, 0.000062},
    {207.14, 2.453732, 0.000060},
    {154.84, 7.306860, 0.000056},
    {34.52, 27.261239, 0.000047},
    {207.19, 0.121824, 0.000042},
    {291.34, 1.844379, 0.000040},
    {161.72, 24.198154, 0.000037},
    {239.56, 25.513099, 0.000035},
    {331.55, 3.592518, 0.000023},
}};

}  // namespace

// Holds for Gregorian dates, and the day may carry a fraction for the time. January and February
// count as months 13 and 14 of the year before, which puts the leap day at the end of the reckoned
// year. For 1.5 January 2000 the year is 1999 and the month 13, so a is 19 and b is -13, and
// 2452653 + 428 + 1.5 - 13 - 1524.5 gives 2451545.0.
double julian_day(int year, int month, double day) {
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const int a = year / 100;
  const int b = 2 - a + a / 4;
  return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

double delta_t_seconds(double year) {
  if (year < 1986) {
    const double t = year - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
  }
  const double t = year - 2000;
  if (year < 2005)
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
           0.00002373599 * t * t * t * t * t;
  return 62.92 + 0.32217 * t + 0.005589 * t * t;
}

double phase_moment(double k) {
  // There are about 1236.85 lunations in a century, so this is the time in centuries that the slow
  // polynomial parts need, while the fast parts are multiplied by k itself.
  const double t = k / 1236.85;
  const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
  double jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
  const double e = 1 - 0.002516 * t - 0.0000074 * t2;
  const double m = 2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3;
  const double mp = 201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4;
  const double f = 160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4;
  const double omega = 124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3;

  // Taking the floor rather than cutting off the fraction keeps this right before 2000: k of -0.25
  // gives 0.75, a last quarter.
  const double quarter = k - std::floor(k);
  // Binding a reference copies no table, and it lets the address test below tell whether the
  // quarters' table was chosen.
  const auto& terms =
      quarter < 0.125 ? new_moon_terms : (std::abs(quarter - 0.5) < 0.125 ? full_moon_terms : quarter_terms);
  for (const PhaseTerm& term : terms)
    jde += term.coefficient * std::pow(e, term.e_power) * sin_d(term.m * m + term.mp * mp + term.f * f);
  jde += -0.00017 * sin_d(omega);
  const bool is_quarter = &terms == &quarter_terms;
  if (is_quarter) {
    const double w = 0.00306 - 0.00038 * e * cos_d(m) + 0.00026 * cos_d(mp) - 0.00002 * cos_d(mp - m) +
                     0.00002 * cos_d(mp + m) + 0.00002 * cos_d(2 * f);
    // The extra correction for the quarters has opposite signs: a fraction of 0.25 adds w, and
    // 0.75, being 0.5 away from it, subtracts w.
    jde += std::abs(quarter - 0.25) < 0.125 ? w : -w;
  }
  for (std::size_t i = 0; i < planetary_terms.size(); ++i) {
    const PlanetaryTerm& p = planetary_terms[i];
    const double angle = p.start + p.per_lunation * k - (i == 0 ? 0.009173 * t2 : 0);
    jde += p.coefficient * sin_d(angle);
  }
  // The sum is in TT; the year for delta T is taken from that same moment, as the few seconds'
  // difference hardly alter the polynomial.
  return jde - delta_t_seconds(year_of(jde)) / 86400;
}

// Counts mean lunations only, leaving out the periodic terms, so near a new moon the answer can be
// one off. For 2451545.0 the quotient is about -0.17 and the floor -1, the lunation before the new
// moon of 6 January 2000.
double lunation_near(double jd) { return std::floor((jd - 2451550.09766) / 29.530588861); }

Moon moon_at(double jd) {
  const double jde = ephemeris_day(jd);
  const Arguments a = arguments_at(jde);
  const double a1 = 119.75 + 131.849 * a.t;
  const double a2 = 53.09 + 479264.290 * a.t;
  const double a3 = 313.45 + 481266.484 * a.t;
  // The terms added outside the tables are also in millionths of a degree, so they must join the
  // sums before the division by 1e6.
  const double sum_l = series(longitude_terms, a) + 3958 * sin_d(a1) + 1962 * sin_d(a.l - a.f) + 318 * sin_d(a2);
  const double sum_b = series(latitude_terms, a) - 2235 * sin_d(a.l) + 382 * sin_d(a3) + 175 * sin_d(a1 - a.f) +
                       175 * sin_d(a1 + a.f) + 127 * sin_d(a.l - a.mp) - 115 * sin_d(a.l + a.mp);
  const Nutation nutation = nutation_at(jde);
  // The mean longitude grows by many turns: at t = 0.25 it is about 120535.3 degrees, which circle
  // brings to 295.3. Nutation makes the longitude apparent; the latitude needs no such step.
  const double longitude = circle(a.l + sum_l / 1e6 + nutation.longitude);
  const double latitude = sum_b / 1e6;
  // Turns the ecliptic position to the equator. The longitude is apparent, so the true obliquity
  // goes with it, not the mean one.
  const double declination = degrees(std::asin(sin_d(latitude) * cos_d(nutation.obliquity) +
                                               cos_d(latitude) * sin_d(nutation.obliquity) * sin_d(longitude)));
  // Chapter 48's shorter reckoning of the phase angle.
  const double phase_angle = 180 - a.d - 6.289 * sin_d(a.mp) + 2.100 * sin_d(a.m) - 1.274 * sin_d(2 * a.d - a.mp) -
                             0.658 * sin_d(2 * a.d) - 0.214 * sin_d(2 * a.mp) - 0.110 * sin_d(a.d);
  // The lit part follows from the phase angle: 180 degrees, near new moon, gives 0, 90 gives a
  // half and 0, near full moon, gives 1. Whole turns left in the angle do not matter to the
  // cosine.
  return {longitude, latitude, declination, (1 + cos_d(phase_angle)) / 2};
}

double sun_longitude(double jd) {
  const double t = centuries(ephemeris_day(jd));
  const double mean_longitude = 280.46646 + 36000.76983 * t + 0.0003032 * t * t;
  const double anomaly = 357.52911 + 35999.05029 * t - 0.0001537 * t * t;
  const double centre = (1.914602 - 0.004817 * t - 0.000014 * t * t) * sin_d(anomaly) +
                        (0.019993 - 0.000101 * t) * sin_d(2 * anomaly) + 0.000289 * sin_d(3 * anomaly);
  const double omega = 125.04 - 1934.136 * t;
  // The last two corrections, for aberration and nutation, turn the true longitude into the
  // apparent one, so that it can be set beside the longitude from moon_at.
  return circle(mean_longitude + centre - 0.00569 - 0.00478 * sin_d(omega));
}

}  // namespace meeus
