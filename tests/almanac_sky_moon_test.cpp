#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "almanac/almanac.h"
#include "almanac/calendar.h"
#include "almanac/moon.h"
#include "almanac/sky_moon.h"
#include "host/time_source.h"
#include "screen/panel.h"
#include "startup/startup.h"
#include "state/tables.h"
#include "support/meeus_moon.h"
#include "support/test_platform.h"

namespace {

constexpr double minute = 1.0 / 1440;
constexpr double hour_length = 1.0 / 24;

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string today_text(int year, int month, int day) {
  return two(month) + "-" + two(day) + "-" + std::to_string(year);
}

AlmanacFacts sky_facts(const std::string& today, int hour, const TimeZone& zone) {
  ProgramState state;
  state.moon_model = MoonModel::sky;
  state.today = today;
  recompute_almanac(state, hour, zone);
  return state.facts;
}

FakeTime zone_of_hours(double hours) {
  FakeTime zone;
  zone.utc_offset = hours * 3600;
  return zone;
}

// The quarters around a stretch of time by Meeus: the moment and 0 new, 1 first quarter, 2 full, 3 last.
struct Quarter {
  double moment;
  int quarter;
};
std::vector<Quarter> reference_quarters(double from, double to) {
  std::vector<Quarter> out;
  for (double k = meeus::lunation_near(from) - 1;; k += 0.25) {
    const double moment = meeus::phase_moment(k);
    if (moment > to + 2) break;
    out.push_back({moment, static_cast<int>(std::lround((k - std::floor(k)) * 4)) % 4});
  }
  return out;
}

// The panel's moon lines as Meeus's reckoning gives them for a local day [start, end) and an hour.
struct Panel {
  int phase_index;
  double age;
  int sign;
  int lit_percent;
  std::string remark;
};

int reference_phase(double start, double end, double at_hour) {
  int last_before_hour = -1;
  for (const Quarter& q : reference_quarters(start - 32, end)) {
    if (q.moment >= start && q.moment < end) return 4 + q.quarter;
    if (q.moment <= at_hour) last_before_hour = q.quarter;
  }
  return last_before_hour;
}

double reference_age(double at_hour) {
  double last_new_moon = NAN;
  for (const Quarter& q : reference_quarters(at_hour - 32, at_hour))
    if (q.quarter == 0 && q.moment <= at_hour) last_new_moon = q.moment;
  return at_hour - last_new_moon;
}

int sign_of_longitude(double longitude) { return (static_cast<int>(longitude / 30) + 6) % 12 + 1; }

std::string reference_remark(double start, double end) {
  const double at_start = meeus::moon_at(start).declination;
  const double at_end = meeus::moon_at(end).declination;
  if (at_start <= 0 && at_end > 0) return "Moon On Equator";
  if (at_start >= 0 && at_end < 0) return "Moon on Equator";
  const bool rising_at_start = meeus::moon_at(start + minute).declination > at_start;
  const bool rising_at_end = meeus::moon_at(end + minute).declination > at_end;
  if (rising_at_start && !rising_at_end) return "Moon Rides High";
  if (!rising_at_start && rising_at_end) return "Moon Runs Low";
  return "";
}

// Julian days (UT) of a local date's midnight and of the next, and of the hour, in a zone.
struct LocalDay {
  double start, end, at_hour;
};
LocalDay local_day(int year, int month, int day, int hour, const TimeZone& zone) {
  const LocalTime midnight{year, month, day};
  const LocalTime next = from_serial(to_serial(midnight) + seconds_per_day);
  const auto jd = [&zone](const LocalTime& t) {
    return meeus::julian_day(t.year, t.month, t.day + t.hour / 24.0) - zone.utc_offset_seconds(t) / seconds_per_day;
  };
  LocalTime at_hour = midnight;
  at_hour.hour = hour;
  return {jd(midnight), jd(next), jd(at_hour)};
}

// Each check is made only where Meeus's answer stays the same when the day's bounds (or the hour)
// move by a margin either way: the two reckonings differ by a minute or two at a phase, and a turn
// of the declination is a flat top whose moment neither knows to within half an hour.
void expect_panel_as_meeus(int year, int month, int day, int hour, const TimeZone& zone,
                           std::set<std::string>* seen = nullptr) {
  const std::string today = today_text(year, month, day);
  SCOPED_TRACE(today + " hour " + std::to_string(hour) + " UTC offset " +
               std::to_string(zone.utc_offset_seconds(LocalTime{year, month, day}) / 3600));
  const AlmanacFacts f = sky_facts(today, hour, zone);
  const LocalDay d = local_day(year, month, day, hour, zone);
  const auto shifted_agree = [&](auto reckon, double margin) {
    const auto early = reckon(d.start - margin, d.end - margin, d.at_hour - margin);
    const auto late = reckon(d.start + margin, d.end + margin, d.at_hour + margin);
    return early == late ? std::optional(early) : std::nullopt;
  };

  if (const auto phase = shifted_agree(reference_phase, 15 * minute)) {
    EXPECT_EQ(phase_names[f.phase_index], phase_names[*phase]);
    if (seen) seen->insert(std::string(phase_names[*phase]));
  }
  EXPECT_NEAR(f.display_age, reference_age(d.at_hour), 0.1);
  EXPECT_EQ(f.moon_age, f.display_age);
  const auto sign = [](double, double, double at_hour) { return sign_of_longitude(meeus::moon_at(at_hour).longitude); };
  if (const auto expected = shifted_agree(sign, 5 * minute)) {
    EXPECT_EQ(zodiac_names[f.moon_sign], zodiac_names[*expected]);
    if (seen) seen->insert(std::string(zodiac_names[*expected]));
  }
  EXPECT_NEAR(f.lit_percent, std::floor(meeus::moon_at(d.at_hour).lit_fraction * 100), 1);
  const auto remark = [](double start, double end, double) { return reference_remark(start, end); };
  if (const auto expected = shifted_agree(remark, 60 * minute)) {
    EXPECT_EQ(f.moon_event, *expected);
    if (seen && !expected->empty()) seen->insert(*expected);
  }
}

// The moments that eclipses fix, as published (UTC).
struct PublishedPhase {
  LunarPhase phase;
  int year, month, day, hour, minute;
};
constexpr PublishedPhase eclipse_phases[] = {
    {LunarPhase::new_moon, 2024, 4, 8, 18, 21},
    {LunarPhase::full_moon, 2025, 3, 14, 6, 55},
    {LunarPhase::full_moon, 2022, 11, 8, 11, 2},
    {LunarPhase::new_moon, 2000, 1, 6, 18, 14},
};

double published_moment(const PublishedPhase& p) {
  return meeus::julian_day(p.year, p.month, p.day + (p.hour + p.minute / 60.0) / 24);
}

TEST(SkyMoon, PhaseMomentsOfEclipsesToTenMinutes) {
  for (const PublishedPhase& p : eclipse_phases) {
    const double published = published_moment(p);
    SCOPED_TRACE(today_text(p.year, p.month, p.day));
    // Looked for from three days either side, the moment is the same.
    for (double from : {-3.0, 3.0}) EXPECT_NEAR(phase_moment(p.phase, published + from), published, 10 * minute);
    // The second reckoning that judges the panels is itself this close.
    const double k = meeus::lunation_near(published) + (p.phase == LunarPhase::full_moon ? 0.5 : 0);
    const double reference =
        std::abs(meeus::phase_moment(k) - published) < 2 ? meeus::phase_moment(k) : meeus::phase_moment(k + 1);
    EXPECT_NEAR(reference, published, 10 * minute);
  }
}

TEST(SkyMoon, PanelsAgreeWithMeeus) {
  const FakeTime utc = zone_of_hours(0);
  const FakeTime pacific = zone_of_hours(-8);
  const FakeTime sydney = zone_of_hours(10);
  const struct {
    int year, month, day, hour;
    const TimeZone& zone;
  } cases[] = {
      {2000, 1, 6, 20, utc},       // the day of a new moon, after it
      {2000, 1, 6, 10, utc},       // ... and before it: the last lunation's age
      {2024, 4, 8, 12, pacific},   // the eclipse's new moon at 10:21 local
      {2025, 3, 14, 0, utc},       // a full moon
      {2025, 3, 13, 23, pacific},  // the same full moon, the evening before by the clock
      {2022, 11, 8, 12, sydney},   // the eclipse's full moon at 21:02 local
      {2026, 12, 21, 20, utc},     // TAURUS, where the count says VIRGO
      {1993, 6, 15, 6, utc},      {2010, 7, 4, 18, sydney}, {1985, 6, 15, 0, utc},
  };
  for (const auto& c : cases) expect_panel_as_meeus(c.year, c.month, c.day, c.hour, c.zone);
}

// Every day of two years, at hours and in zones that vary, so that every phase, sign and remark comes by.
TEST(SkyMoon, EveryDayOfTwoYearsAgreesWithMeeus) {
  const FakeTime zones[] = {zone_of_hours(0), zone_of_hours(-5), zone_of_hours(9.5)};
  std::set<std::string> seen;
  int n = 0;
  for (int year : {2010, 2026}) {
    for (LocalTime day{year, 1, 1}; day.year == year; day = from_serial(to_serial(day) + seconds_per_day), ++n)
      expect_panel_as_meeus(day.year, day.month, day.day, (n * 7) % 24, zones[n % 3], &seen);
  }
  for (const auto& name : phase_names) EXPECT_TRUE(seen.count(std::string(name))) << name;
  for (int sign = 1; sign <= 12; ++sign) EXPECT_TRUE(seen.count(std::string(zodiac_names[sign]))) << zodiac_names[sign];
  for (const auto remark : {moon_runs_low, moon_rides_high, moon_on_equator_going_north, moon_on_equator_going_south})
    EXPECT_TRUE(seen.count(std::string(remark))) << remark;
}

// The moment of the September equinox by Meeus's sun: where its longitude passes 180 degrees.
double reference_equinox(int year) {
  double low = meeus::julian_day(year, 9, 15);
  double high = meeus::julian_day(year, 9, 30);
  while (high - low > minute) {
    const double middle = (low + high) / 2;
    (meeus::sun_longitude(middle) < 180 ? low : high) = middle;
  }
  return low;
}

TEST(SkyMoon, FullHarvestOnTheFullMoonNearestTheSeptemberEquinox) {
  const FakeTime utc = zone_of_hours(0);
  for (int year = 1995; year <= 2030; ++year) {
    const double equinox = reference_equinox(year);
    std::vector<double> full_moons;
    for (const Quarter& q : reference_quarters(equinox - 45, equinox + 45))
      if (q.quarter == 2 && std::abs(q.moment - equinox) < 45) full_moons.push_back(q.moment);
    ASSERT_GE(full_moons.size(), 3u) << year;
    double nearest = full_moons[0];
    for (double m : full_moons)
      if (std::abs(m - equinox) < std::abs(nearest - equinox)) nearest = m;
    for (double m : full_moons) {
      const time_t seconds = static_cast<time_t>(std::floor((m - 2440587.5) * seconds_per_day));
      const LocalTime day = from_serial(static_cast<double>(seconds));
      // A full moon within a quarter hour of midnight falls on a day that two reckonings may see differently.
      const double into_day = std::fmod(static_cast<double>(seconds), seconds_per_day) / seconds_per_day;
      if (into_day < 15 * minute || into_day > 1 - 15 * minute) continue;
      const AlmanacFacts f = sky_facts(today_text(day.year, day.month, day.day), 12, utc);
      EXPECT_EQ(phase_text(f), m == nearest ? "Full Harvest" : "Full") << today_text(day.year, day.month, day.day);
    }
  }
}

// The day of a phase is the local day that holds its moment: a moment late in the UTC day falls on
// the next day east of Greenwich, and one early in it on the day before in the west.
TEST(SkyMoon, TheDayOfAPhaseFollowsTheLocalZone) {
  const struct {
    double utc_offset_hours;
    const char* today;
    const char* phase;
  } cases[] = {
      // Full moon 2025-03-14 06:55 UTC.
      {0, "03-14-2025", "Full"},
      {0, "03-13-2025", "Waxing Gibbous"},
      {-8, "03-13-2025", "Full"},
      {-8, "03-14-2025", "Waning Gibbous"},
      // New moon 2024-04-08 18:21 UTC.
      {0, "04-08-2024", "New"},
      {10, "04-09-2024", "New"},
      {10, "04-08-2024", "Waning Crescent"},
      {0, "04-09-2024", "Waxing Crescent"},
  };
  for (const auto& c : cases) {
    const FakeTime zone = zone_of_hours(c.utc_offset_hours);
    EXPECT_EQ(phase_text(sky_facts(c.today, 12, zone)), c.phase) << c.today << " at UTC " << c.utc_offset_hours;
  }
}

// The age runs from the true new moon with the hour, and the place moves with it too.
TEST(SkyMoon, TheAgeRunsOnWithTheHour) {
  const FakeTime utc = zone_of_hours(0);
  const AlmanacFacts morning = sky_facts("05-10-2024", 0, utc);
  const AlmanacFacts evening = sky_facts("05-10-2024", 23, utc);
  EXPECT_NEAR(evening.display_age - morning.display_age, 23 * hour_length, 1e-4);
  // New moon 2024-05-08 03:22 UTC.
  EXPECT_NEAR(morning.display_age, meeus::julian_day(2024, 5, 10) - meeus::julian_day(2024, 5, 8 + 3.37 / 24), 0.05);
  EXPECT_EQ(morning.phase_index, evening.phase_index);
}

// The host's zone as the C library reads it: the daylight saving rule of a POSIX TZ string.
class ZoneFromTz : public ::testing::Test {
 protected:
  void use(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(ZoneFromTz, OffsetsFollowDaylightSavingTime) {
  const struct {
    const char* tz;
    LocalTime local;
    double offset_hours;
  } cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 1, 15, 12}, -5},      {"EST5EDT,M3.2.0,M11.1.0", {2024, 7, 15, 12}, -4},
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 3, 10, 1}, -5},  // the hour before the clocks go forward
      {"EST5EDT,M3.2.0,M11.1.0", {2024, 3, 10, 4}, -4},       {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 1, 15, 0}, 11},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", {2024, 7, 15, 0}, 10}, {"UTC0", {2024, 7, 15, 0}, 0},
  };
  HostTimeSource host;
  for (const auto& c : cases) {
    use(c.tz);
    EXPECT_EQ(host.utc_offset_seconds(c.local), c.offset_hours * 3600) << c.tz << " " << c.local.month;
  }
  // The hour the clocks skip is somewhere: either side's offset will do.
  use("EST5EDT,M3.2.0,M11.1.0");
  const double skipped = host.utc_offset_seconds(LocalTime{2024, 3, 10, 2, 30});
  EXPECT_TRUE(skipped == -5 * 3600 || skipped == -4 * 3600) << skipped;
}

// The real zone puts a local day's phase where Meeus puts it, in summer and in winter time.
TEST_F(ZoneFromTz, PanelsInTheHostZoneAgreeWithMeeus) {
  use("EST5EDT,M3.2.0,M11.1.0");
  HostTimeSource host;
  for (int month = 1; month <= 12; ++month)
    for (int day : {3, 10, 17, 24}) expect_panel_as_meeus(2024, month, day, 21, host);
  // The day the clocks go back is 25 hours long; its last hour belongs to it.
  expect_panel_as_meeus(2024, 11, 3, 23, host);
}

TEST(MoonModelSetting, NamesInAnyCase) {
  const struct {
    const char* name;
    std::optional<MoonModel> model;
  } cases[] = {
      {"classic", MoonModel::classic},
      {"CLASSIC", MoonModel::classic},
      {"sky", MoonModel::sky},
      {"Sky", MoonModel::sky},
      {"", std::nullopt},
      {"skies", std::nullopt},
      {"sk", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(moon_model_named(c.name), c.model) << '"' << c.name << '"';
}

// The reload, the one path to the panel, follows the model: the count's sign, or the moon's real one.
TEST(SkyMoon, TheReloadDrawsTheChosenModel) {
  const struct {
    MoonModel model;
    const char* place;
  } cases[] = {{MoonModel::classic, "Moon's Place: VIRGO"}, {MoonModel::sky, "Moon's Place: TAURUS"}};
  for (const auto& c : cases) {
    TestPlatform t;
    t.time.set(2026, 12, 21, 20, 0, 0);
    ProgramState state;
    state.moon_model = c.model;
    state.today = "12-21-2026";
    reload_from_alarm(state, t.platform);
    draw_almanac_panel(state, t.console);
    EXPECT_EQ(t.row(13, 46, 45 + static_cast<int>(std::string(c.place).size())), c.place);
  }
}

// The classic model, asked for by name, is the count itself, to the last bit.
TEST(SkyMoon, TheClassicRecomputationIsTheCount) {
  for (const char* today : {"01-01-2000", "02-08-2024", "09-15-1997", "06-15-1985"}) {
    ProgramState state;
    state.today = today;
    state.moon_model = MoonModel::classic;
    recompute_almanac(state, 12, zone_of_hours(-8));
    AlmanacFacts count;
    const DateText date(today);
    count.month = static_cast<float>(date.month_value());
    count.day = static_cast<float>(date.day_value());
    count.year = static_cast<float>(date.year_value());
    count.days_before_month = days_before_month(count.month);
    compute_moon(count, 12);
    EXPECT_EQ(state.facts.moon_age, count.moon_age) << today;
    EXPECT_EQ(state.facts.display_age, count.display_age) << today;
    EXPECT_EQ(state.facts.lit_percent, count.lit_percent) << today;
    EXPECT_EQ(phase_text(state.facts), phase_text(count)) << today;
    EXPECT_EQ(state.facts.moon_sign, count.moon_sign) << today;
    EXPECT_EQ(state.facts.moon_event, count.moon_event) << today;
  }
}

}  // namespace
