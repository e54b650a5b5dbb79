#pragma once
#include <string_view>
#include <vector>

// One note of a tune: a frequency (0 for a rest) held for its full length; the synthesiser sounds
// it for 7/8 of the length and is silent for the rest.
struct Note {
  double frequency_hz = 0;
  double seconds = 0;
  bool operator==(const Note&) const = default;
};

struct Tune {
  std::vector<Note> notes;
  bool background = false;  // "MB": play returns at once
  // The alarm and the timer's end: where no device sounds, the terminal bell rings once per note.
  bool alert = false;
};

// The music-string language: MF MB, L n, O n, < >, T n, A-G with # + -, N0 rests.
Tune parse_music(std::string_view music);
// How long a tune lasts, its last note's silence included.
double seconds_of_tune(const Tune& tune);
