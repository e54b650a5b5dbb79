#pragma once
#include "platform/clock.h"

// The system clock in local time.
class HostTimeSource : public TimeSource {
 public:
  LocalTime now() override;
  bool set_system_time_of_day(int hour, int minute, int second) override;
  // By the C library's zone (TZ, else /etc/localtime).
  double utc_offset_seconds(const LocalTime& local) const override;
};
