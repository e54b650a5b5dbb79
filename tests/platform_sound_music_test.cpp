/*
 * Checks parse_music, which turns a string of music commands into a list of notes, each a
 * frequency and a duration, and a flag for background play. Tables compare the program's own tunes
 * and single commands with notes written out by hand, through expect_tune. The last test feeds
 * random strings and checks only limits, since no exact result is known for them.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>

#include "platform/music.h"
#include "screen/tunes.h"

namespace {

// A whole note lasts 240 / tempo seconds, so length 3 at tempo 120 is 240 / (120 * 3).
constexpr double third = 2.0 / 3.0;  // length 3 at tempo 120
// A rest is a note of frequency 0 that still has a duration.
constexpr double rest = 0;

// Octave 3, rests as '-'. F is 5588 / 8 = 698.5, rounded half up.
std::vector<Note> octave_3(std::string_view letters, double seconds) {
  static const std::map<char, double> hz = {{'C', 523}, {'D', 587}, {'E', 659}, {'F', 699},
                                            {'G', 784}, {'A', 880}, {'B', 988}, {'-', rest}};
  std::vector<Note> notes;
  // A letter outside the table makes at() throw, so a mistyped expectation cannot pass unnoticed.
  for (char c : letters) notes.push_back({hz.at(c), seconds});
  return notes;
}

struct MusicCase {
  std::string_view music;
  bool background;
  std::vector<Note> notes;
};

void expect_tune(const MusicCase& c) {
  SCOPED_TRACE(c.music);
  Tune tune = parse_music(c.music);
  EXPECT_EQ(tune.background, c.background);
  // Stops here when the counts differ, as the loop would index past the shorter list. It leaves
  // just this function, so the caller goes on with its next case.
  ASSERT_EQ(tune.notes.size(), c.notes.size());
  for (std::size_t i = 0; i < c.notes.size(); ++i) {
    // Frequencies are rounded to whole hertz and can be compared exactly; durations come from
    // divisions and need a tolerance.
    EXPECT_EQ(tune.notes[i].frequency_hz, c.notes[i].frequency_hz) << "note " << i;
    EXPECT_NEAR(tune.notes[i].seconds, c.notes[i].seconds, 1e-9) << "note " << i;
  }
}

TEST(MusicString, TunesOfTheClockAndTimer) {
  const MusicCase cases[] = {
      {quarter_past_tune, true, octave_3("BAGD-", third)},
      {half_past_tune, false, octave_3("GBAD-DABG-", third)},
      {quarter_to_tune, false, octave_3("BGAD-DABG-BAGD-", third)},
      {hour_tune, false, octave_3("GBAD-DABG-BGAD-DABG-", third)},
      {strike_tune, false, {{523, 0.0625}, {262, third}, {rest, third}}},
      {alarm_tune,
       false,
       {{1047, 0.25},
        {1319, 0.25},
        {3136, 0.25},
        {1047, 0.25},
        {1319, 0.25},
        {3136, 0.25},
        {1047, 0.25},
        {1319, 0.25},
        {3136, 0.25},
        {1047, 0.25},
        {1319, 0.25},
        {3136, 0.25}}},
  };
  for (const MusicCase& c : cases) expect_tune(c);
}

TEST(MusicString, PitchLengthAndTempoCommands) {
  // Numbers out of range are ignored and the earlier setting stays: lengths run from 1 to 64,
  // tempos from 32 to 255, notes from 0 to 84. Each dot multiplies by 1.5, so "c.." lasts 0.5 *
  // 1.5 * 1.5 = 1.125 seconds.
  const MusicCase cases[] = {
      // defaults: foreground, octave 4, length 4, tempo 120; octave 4 C and E are ties rounded up
      {"ce", false, {{1047, 0.5}, {1319, 0.5}}},
      {"o3cdefgab", false, octave_3("CDEFGAB", 0.5)},
      {"o0c o6b", false, {{65, 0.5}, {7902, 0.5}}},
      {"o0<c<c", false, {{65, 0.5}, {65, 0.5}}},
      {"o6>c>>c", false, {{4186, 0.5}, {4186, 0.5}}},
      {"o3<c>>c", false, {{262, 0.5}, {1047, 0.5}}},
      {"o7c o-1c", false, {{1047, 0.5}, {1047, 0.5}}},  // out of range: octave unchanged
      // sharps and flats, across the octave's ends
      {"o3c#d+e-", false, {{554, 0.5}, {622, 0.5}, {622, 0.5}}},
      {"o3b#c-", false, {{1047, 0.5}, {494, 0.5}}},
      // length after a note applies to that note only; dots add half each
      {"l4c8c", false, {{1047, 0.25}, {1047, 0.5}}},
      {"c.c..", false, {{1047, 0.75}, {1047, 1.125}}},
      {"c0c65", false, {{1047, 0.5}, {1047, 0.5}}},
      {"l0cl65cl64c", false, {{1047, 0.5}, {1047, 0.5}, {1047, 240.0 / (120 * 64)}}},
      {"l99999999999999999999c", false, {{1047, 0.5}}},
      {"t240ct31ct256c", false, {{1047, 0.25}, {1047, 0.25}, {1047, 0.25}}},
      {"t32l1c", false, {{1047, 7.5}}},
      // rests and note numbers
      {"l8n0p2", false, {{rest, 0.25}, {rest, 1.0}}},
      {"n37n1n84n85n", false, {{523, 0.5}, {65, 0.5}, {7902, 0.5}}},
      // letters in either case; the last mode given decides
      {"MbL3O3BaGdN0", true, octave_3("BAGD-", third)},
      {"mbmfc", false, {{1047, 0.5}}},
      {"mfmnmlmsmb", true, {}},
  };
  for (const MusicCase& c : cases) expect_tune(c);
}

TEST(MusicString, GarbageNeverYieldsWildNotes) {
  // The fixed seed gives the same strings on every run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string alphabet = "ABCDEFGNOLTPMabcdefgnoltpmFBSx<>#+-.0123456789 ;=X\x01\xff";
  // A whole note at the slowest tempo, 32, with three dots: 7.5 * 3.375 = 25.3125 seconds. Longer
  // runs of dots must not exceed it.
  const double longest = 240.0 / 32 * 1.5 * 1.5 * 1.5;
  for (int round = 0; round < 3000; ++round) {
    std::string music(random() % 80, ' ');
    for (char& c : music) {
      // Every third round uses arbitrary bytes; the others draw from the command characters, which
      // form valid commands far more often.
      c = round % 3 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    Tune tune = parse_music(music);
    // A note costs at least one character, so an empty string must give none.
    ASSERT_LE(tune.notes.size(), music.size()) << music;
    for (const Note& note : tune.notes) {
      // The limits lie a semitone outside the seven octaves: the lowest C, 65, flattened is about
      // 61.7, and the highest B, 7902, sharpened is 8372.
      ASSERT_TRUE(note.frequency_hz == 0 || (note.frequency_hz >= 61 && note.frequency_hz <= 8372)) << music;
      ASSERT_GT(note.seconds, 0) << music;
      ASSERT_LE(note.seconds, longest + 1e-9) << music;
    }
  }
}

}  // namespace
