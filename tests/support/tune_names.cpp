/*
 * Names a tune by comparing its parsed notes with those of the six clock tunes. These are parsed
 * once, on the first call, and kept for later calls; a tune that matches none of them gives "?".
 */
#include "support/tune_names.h"

#include <string_view>
#include <utility>

#include "screen/tunes.h"

std::string tune_name(const Tune& tune) {
  static const std::vector<std::pair<std::string, Tune>> known = [] {
    const std::pair<const char*, std::string_view> names[] = {
        {"quarter past", quarter_past_tune},
        {"half past", half_past_tune},
        {"quarter to", quarter_to_tune},
        {"hour", hour_tune},
        {"strike", strike_tune},
        {"alarm", alarm_tune},
    };
    std::vector<std::pair<std::string, Tune>> tunes;
    for (const auto& [name, music] : names) tunes.emplace_back(name, parse_music(music));
    return tunes;
  }();
  // The clock plays every tune along with its seconds, whatever mode the string sets.
  for (const auto& [name, known_tune] : known)
    if (known_tune.notes == tune.notes) return name;
  return "?";
}
