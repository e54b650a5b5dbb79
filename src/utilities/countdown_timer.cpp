#include "utilities/countdown_timer.h"

#include <algorithm>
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

Count count_of(int seconds_left) { return {seconds_left / 3600, seconds_left / 60 % 60, seconds_left % 60}; }

std::string last_two(int n) {
  const std::string text = number_text(n);
  return text.substr(text.size() - 2);
}

// The hours field and the hint, printed when the hour changes.
void show_hours(int hours, Console& console) {
  use_colours(console, dialogue_colours);
  console.print_line_at(23, 26, "Press any key to cancel timer.");
  use_colours(console, box_colours);
  console.print_at(10, 36, number_text(hours));
  console.print_line(":");
}

// Minutes and seconds with zero padding.
void show_count(const Count& count, Console& console) {
  console.print_at(10, 39, last_two(count.minutes));
  console.print(":");
  console.print_line(last_two(count.seconds));
  if (count.minutes < 10) console.print_at(10, 39, "0");
  if (count.seconds < 10) console.print_at(10, 42, "0");
}

// Each value stands for one second of the clock from the count's start, the whole seconds still to go,
// 0:00:00 for the last: the count ends on time however long drawing and ticking take. Each tick is
// handed over ahead, due as its value is drawn. False when a key cancelled the count.
bool count_down(int seconds, const ProgramState& state, Platform& platform) {
  Console& console = platform.console;
  const double start = platform.clock.moment();
  int hours_shown = -1;
  if (!state.tick_off) platform.sound.tone_due(tick_tone.hz, tick_tone.ticks, 0);
  for (int second = 1; second <= seconds; ++second) {
    const Count count = count_of(seconds - second);
    if (count.hours != hours_shown) show_hours(hours_shown = count.hours, console);
    show_count(count, console);
    const double turn = start + second;
    if (!state.tick_off && second < seconds)
      platform.sound.tone_due(tick_tone.hz, tick_tone.ticks, std::max(turn - platform.clock.moment(), 0.0));
    platform.clock.sleep_or_key(turn - platform.clock.moment());
    if (!console.poll_key().empty()) {
      platform.sound.withdraw_due_tones();
      return false;
    }
  }
  return true;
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
  const int minutes = ask_minutes(platform.console);
  if (minutes == 0) return Stage::redraw_clock_screen;
  draw_dialogue_box(count_box, platform.console);
  if (!count_down(minutes * 60, state, platform)) return Stage::redraw_clock_screen;
  platform.sound.play_alert(alarm_tune);
  return Stage::redraw_clock_screen;
}
