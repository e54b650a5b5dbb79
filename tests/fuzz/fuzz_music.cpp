// The music-string language over any text: every note it yields can be played.
#include <cmath>

#include "fuzz_support.h"
#include "platform/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Tune tune = parse_music(as_text(data, size));
  FUZZ_REQUIRE(tune.notes.size() <= size);
  // The longest note: a whole note at tempo 32 with three dots; the highest: B sharp in octave 6.
  const double longest = 240.0 / 32 * 1.5 * 1.5 * 1.5;
  for (const Note& note : tune.notes) {
    FUZZ_REQUIRE(std::isfinite(note.seconds) && note.seconds > 0 && note.seconds <= longest + 1e-9);
    FUZZ_REQUIRE(note.frequency_hz == 0 || (note.frequency_hz >= 30 && note.frequency_hz <= 8372));
  }
  return 0;
}
