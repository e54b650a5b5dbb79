#include "utilities/countdown_timer.h"

#include <cmath>
#include <string>

#include "dialogue/shadowed_box.h"
#include "platform/text.h"
#include "screen/tunes.h"

namespace {
constexpr int longest_count = 120;
constexpr ShadowedBox count_box{9, 35, 11, 3, box_colours};

struct Count {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};

std::string last_two(int n) {
  const std::string text = number_text(n);
  return text.substr(text.size() - 2);
}

// The hours field is printed only here, so a count above an hour shows 1 until it steps down.
void hour_step(Count& count, Console& console) {
  if (count.minutes > 60) {
    count.hours = 1;
    count.minutes -= 60;
  } else if (count.hours == 1) {
    count.hours = 0;
    count.minutes += 60;
  }
  use_colours(console, dialogue_colours);
  console.print_line_at(23, 26, "Press any key to cancel timer.");
  use_colours(console, box_colours);
  console.print_at(10, 36, number_text(count.hours));
  console.print_line(":");
}

struct Shown {
  bool seconds_left;
  bool minutes_left;
};

// Minutes and seconds with zero padding. The count goes on from what is shown, not from the fields.
Shown show_count(const Count& count, Console& console) {
  const std::string minutes_text = last_two(count.minutes);
  const std::string seconds_text = last_two(count.seconds);
  console.print_at(10, 39, minutes_text);
  console.print(":");
  console.print_line(seconds_text);
  if (count.minutes < 10) {
    console.print_at(10, 39, "0");
  }
  if (count.seconds < 10) {
    console.print_at(10, 42, "0");
  }
  return {text_value(seconds_text) != 0, text_value(minutes_text) != 0};
}

// Runs one hour's worth (or less) of the count; false when a key cancelled it.
bool count_down_minutes(Count& count, const ProgramState& state, Platform& platform) {
  for (;;) {
    --count.minutes;
    count.seconds = 60;
    for (;;) {
      --count.seconds;
      const Shown shown = show_count(count, platform.console);
      if (!state.tick_off) platform.sound.tone(tick_tone.hz, tick_tone.ticks);
      if (!platform.console.poll_key().empty()) return false;
      if (shown.seconds_left) {
        platform.clock.sleep_or_key(1);
        continue;
      }
      if (!shown.minutes_left) return true;
      platform.clock.sleep_or_key(1);
      break;
    }
  }
}

// The number of minutes asked for, or 0 when the answer gives no count.
int ask_minutes(Console& console) {
  use_colours(console, dialogue_colours);
  console.clear();
  console.locate(10, 20);
  const double asked = std::floor(text_value(console.input_line("Enter number of minutes (1-120): ")));
  if (asked < 1) return 0;  // a negative count would never reach zero
  return asked > longest_count ? longest_count : static_cast<int>(asked);
}
}  // namespace

Stage run_countdown_timer(ProgramState& state, Platform& platform) {
  Count count;
  count.minutes = ask_minutes(platform.console);
  if (count.minutes == 0) return Stage::redraw_clock_screen;
  draw_dialogue_box(count_box, platform.console);
  for (;;) {
    hour_step(count, platform.console);
    if (!count_down_minutes(count, state, platform)) return Stage::redraw_clock_screen;
    if (count.hours == 0 && count.minutes == 0 && count.seconds == 0) break;
  }
  platform.console.present();  // 0:00:00 stands while the tune holds the program
  platform.sound.play_alert(alarm_tune);
  return Stage::redraw_clock_screen;
}
