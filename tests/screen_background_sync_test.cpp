// The running clock starts a calendar sync at the minutes of the day that ALMANAC_CALDAV_SYNC_MINUTES
// divides, and goes on with its seconds meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "app/dispatcher.h"
#include "support/test_platform.h"

TEST(BackgroundSync, StartsAtTheMinutesOfTheDayItsSettingDivides) {
  struct Case {
    int minutes;
    int starts;  // from 09:58:20 to 12:03:20
    std::vector<int> at;  // the minutes of the day shown when each started
  };
  const Case cases[] = {
      {0, 0, {}},
      {15, 9, {600, 615, 630, 645, 660, 675, 690, 705, 720}},
      {60, 3, {600, 660, 720}},
      {7, 18, {602, 609, 616, 623, 630, 637, 644, 651, 658, 665, 672, 679, 686, 693, 700, 707, 714, 721}},
      {1440, 0, {}},
  };
  for (const Case& c : cases) {
    TestPlatform t;
    t.time.set(2024, 3, 1, 9, 58, 20);
    t.keys.stop_after(2 * 3600 + 300);
    ProgramState state;
    state.today = "03-01-2024";
    state.quote_index = 1;
    state.sync_minutes = c.minutes;
    std::vector<int> at;
    int seen = 0;
    run_until_script_ends(Stage::redraw_clock_screen, state, t, [&](Stage) {
      if (t.shell.syncs_started == seen) return;
      seen = t.shell.syncs_started;
      // The time shown: the clock rounds to the nearest second.
      const LocalTime now = t.time.local_time(t.time.now() + 0.5);
      at.push_back(now.hour * 60 + now.minute);
    });
    EXPECT_EQ(t.shell.syncs_started, c.starts) << c.minutes;
    EXPECT_EQ(at, c.at) << c.minutes;
  }
}
