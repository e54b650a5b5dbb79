#pragma once

// A date and time of the local zone's wall clock, with the part of a second.
struct LocalTime {
  int year = 2000;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  double fraction = 0;  // 0 <= fraction < 1, part of the second
};
