#pragma once
#include <cmath>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/local_time.h"
#include "platform/time_text.h"

// The local time zone's rules: how many seconds a local time is ahead of UTC (negative west of Greenwich),
// daylight saving time included.
class TimeZone {
 public:
  virtual ~TimeZone() = default;
  virtual double utc_offset_seconds(const LocalTime& local) const = 0;
};

// What the host knows of the time: the moment, the local zone's reading of any moment, and the right
// to set the system clock. Moments are counted as seconds since 1970-01-01 00:00 UTC, so that an hour
// skipped or repeated by daylight saving is the zone's business alone.
class TimeSource : public TimeZone {
 public:
  virtual double now() = 0;
  virtual LocalTime local_time(double moment) = 0;
  // Sets the system clock's time of day, keeping its date; false when the process may not.
  virtual bool set_system_time_of_day(int hour, int minute, int second) = 0;
};

inline constexpr double seconds_per_day = 86400;

// Local times as seconds of plain calendar arithmetic, without time zones, so that a shift never depends
// on daylight saving rules.
double to_serial(const LocalTime& t);
LocalTime from_serial(double serial);
// The serial of the midnight that begins the serial's day.
inline double day_start(double serial) { return std::floor(serial / seconds_per_day) * seconds_per_day; }

enum class SetTimeOutcome { refused, program_clock_set, system_clock_set };

// The program's clock. Setting the time shifts the program's own clock unless the system clock was
// asked for (ALMANAC_SET_SYSTEM_CLOCK=1), so other programs keep their time.
class Clock {
 public:
  Clock(TimeSource& source, KeyWait& key_wait, bool set_system_clock = false);

  std::string date_text();  // "mm-dd-yyyy"
  std::string time_text();  // "hh:mm:ss" of shown_time()
  double seconds_since_midnight();
  // Accepts "hh", "hh:mm", "hh:mm:ss", with a point allowed in place of a colon.
  SetTimeOutcome set_time(std::string_view text);
  // Waits the given seconds, or less when a key is pressed; the key stays in the buffer.
  void sleep_or_key(double seconds);
  // Waits the given seconds whatever keys arrive; they stay in the buffer.
  void sleep(double seconds);
  // The local time of the program's clock.
  LocalTime now();
  // The same rounded to the nearest second: the moment is rounded, then read in the zone, so that the
  // second shown after 01:59:59 is the zone's next one. In the last half second of the day it is the
  // day's hour 24, not the next day's hour 0.
  LocalTime shown_time();
  const TimeZone& zone() const { return source_; }
  // The program's clock as seconds since 1970-01-01 00:00 UTC: for spans that no zone's change of
  // offset and no midnight may bend.
  double moment();

 private:
  TimeSource& source_;
  KeyWait& key_wait_;
  bool set_system_clock_;
  double offset_seconds_ = 0;  // added to the source's moment
};
