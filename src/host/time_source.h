#pragma once
#include "platform/clock.h"

// The system clock, read in the zone of TZ (or the system's).
class HostTimeSource : public TimeSource {
 public:
  double now() override;
  LocalTime local_time(double moment) override;
  bool set_system_time_of_day(int hour, int minute, int second) override;
  // By the C library's zone (TZ, else /etc/localtime).
  double utc_offset_seconds(const LocalTime& local) const override;
};
