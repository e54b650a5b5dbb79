/*
 * Turns a music string into a list of notes with frequencies and lengths. MusicParser takes one
 * command letter at a time from MusicReader, and each command reads its own number, sign and dots
 * from the same position. Length, octave and tempo persist from one command to the next, so the
 * order of the string matters.
 */
#include "platform/music.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/text.h"

namespace {

// From C to B; the other octaves are derived from these by doubling or halving.
constexpr std::array<double, 12> octave_6_hz = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
constexpr int max_dots = 3;  // more dots are accepted but no longer lengthen the note

// Takes semitones from -1 to 12. A in octave 4 is 7040 / 4 = 1760 Hz; adding 0.5 before floor
// rounds to a whole number.
double note_frequency(int octave, int semitone) {
  // A sharp on B or a flat on C crosses into the next or previous octave.
  if (semitone < 0) {
    semitone += 12;
    --octave;
  } else if (semitone > 11) {
    semitone -= 12;
    ++octave;
  }
  return std::floor(octave_6_hz[semitone] * std::ldexp(1.0, octave - 6) + 0.5);
}

int semitone_of(char letter) {
  constexpr std::array<int, 7> from_a = {9, 11, 0, 2, 4, 5, 7};
  return from_a[letter - 'A'];
}

class MusicReader {
 public:
  explicit MusicReader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  // Call only when at_end is false: the position is not checked here.
  char next() { return upper_case(text_[pos_++]); }
  bool take(char wanted) {
    if (at_end() || upper_case(text_[pos_]) != wanted) return false;
    ++pos_;
    return true;
  }
  // The number that follows, or -1 when none does; large numbers saturate so that nothing overflows.
  int number() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
    int value = -1;
    while (!at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // The first digit turns -1 into 0 before it is added. The cap holds the next step to 1000009
      // at most, which fits an int.
      value = std::min(100000, std::max(value, 0) * 10 + (text_[pos_++] - '0'));
    }
    return value;
  }
  int dots() {
    int count = 0;
    while (take('.')) ++count;
    // All the dots are consumed even when only three count.
    return std::min(count, max_dots);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

class MusicParser {
 public:
  explicit MusicParser(std::string_view music) : in_(music) {}

  Tune parse() {
    while (!in_.at_end()) command(in_.next());
    return tune_;
  }

 private:
  void command(char c) {
    if (c >= 'A' && c <= 'G') return letter_note(c);
    switch (c) {
      case 'M': return mode();
      case 'L': return set_if_in(length_, in_.number(), 1, 64);
      case 'O': return set_if_in(octave_, in_.number(), 0, 6);
      case 'T': return set_if_in(tempo_, in_.number(), 32, 255);
      case '<': octave_ = std::max(0, octave_ - 1); return;
      case '>': octave_ = std::min(6, octave_ + 1); return;
      case 'N': return numbered_note();
      case 'P': return pause();
      default: return;  // anything else is skipped
    }
  }

  void mode() {
    if (in_.take('F')) tune_.background = false;
    else if (in_.take('B')) tune_.background = true;
    else if (in_.take('N') || in_.take('L') || in_.take('S')) {
      // Articulation is always normal here.
    }
  }

  void letter_note(char letter) {
    int semitone = semitone_of(letter);
    if (in_.take('#') || in_.take('+')) ++semitone;
    else if (in_.take('-')) --semitone;
    // A copy, so that the 8 in "C8" holds for this note alone; a missing or out-of-range number
    // leaves the current length.
    int length = length_;
    set_if_in(length, in_.number(), 1, 64);
    add(note_frequency(octave_, semitone), length);
  }

  void numbered_note() {
    int n = in_.number();
    if (n == 0) return add(0, length_);
    // N46 gives octave 45 / 12 = 3 and semitone 45 % 12 = 9, an A of 880 Hz. A missing number or
    // one above 84 adds no note.
    if (n >= 1 && n <= 84) add(note_frequency((n - 1) / 12, (n - 1) % 12), length_);
  }

  void pause() {
    // Stays -1 unless a valid length follows, and then no rest is added.
    int length = -1;
    set_if_in(length, in_.number(), 1, 64);
    if (length > 0) add(0, length);
  }

  void add(double frequency_hz, int length) {
    // A whole note lasts four beats, 240 / tempo seconds: at tempo 120 a quarter lasts 0.5 s, and
    // with one dot 0.75 s. Dots are read here because they come after the number.
    double seconds = 240.0 / (tempo_ * length) * std::pow(1.5, in_.dots());
    tune_.notes.push_back({frequency_hz, seconds});
  }

  static void set_if_in(int& target, int value, int low, int high) {
    if (value >= low && value <= high) target = value;
  }

  MusicReader in_;
  Tune tune_;
  int length_ = 4;
  int octave_ = 4;
  int tempo_ = 120;
};

}  // namespace

Tune parse_music(std::string_view music) { return MusicParser(music).parse(); }

double seconds_of_tune(const Tune& tune) {
  double seconds = 0;
  for (const Note& note : tune.notes) seconds += note.seconds;
  return seconds;
}
