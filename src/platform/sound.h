#pragma once
#include <string_view>

#include "platform/music.h"
#include "platform/shutdown.h"

// Where sounds go. Foreground sounds hold the caller for their length; a background tune is queued and
// returns at once, and a later foreground tune waits for it. A tone sounds at once, over a background
// tune if one is playing.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void tone(double frequency_hz, double seconds) = 0;
  // A tone that falls due `in_seconds` from now, handed over ahead so that it can sound on that very
  // moment; the caller goes on at once.
  virtual void tone_due(double frequency_hz, double seconds, double in_seconds) = 0;
  // Takes back every tone handed over with tone_due whose moment has not come.
  virtual void withdraw_due_tones() = 0;
  virtual void tune(const Tune& tune) = 0;
  virtual void bell() = 0;
};

// A shutdown signal that arrives while a sound holds the program ends the program there.
class Sound {
 public:
  explicit Sound(SoundOutput& output) : output_(output) {}
  void beep() { output_.bell(); }
  // ticks of 1/18.2 second
  void tone(double frequency_hz, double ticks) {
    output_.tone(frequency_hz, ticks / 18.2);
    end_if_shutdown_requested();
  }
  // The clock's tick and minute beep: due at a turn of the second that is still to come.
  void tone_due(double frequency_hz, double ticks, double in_seconds) {
    output_.tone_due(frequency_hz, ticks / 18.2, in_seconds);
  }
  void withdraw_due_tones() { output_.withdraw_due_tones(); }
  void play(std::string_view music) {
    output_.tune(parse_music(music));
    end_if_shutdown_requested();
  }
  // A tune that must be noticed, heard or not.
  void play_alert(std::string_view music) {
    Tune tune = parse_music(music);
    tune.alert = true;
    output_.tune(tune);
    end_if_shutdown_requested();
  }
  // Tunes that sound while the program goes on, whatever mode their string sets; each follows the
  // music before it. They return how long they last.
  double play_along(std::string_view music) { return along(parse_music(music), false); }
  double alert_along(std::string_view music) { return along(parse_music(music), true); }

 private:
  double along(Tune tune, bool alert) {
    tune.background = true;
    tune.alert = alert;
    output_.tune(tune);
    return seconds_of_tune(tune);
  }
  SoundOutput& output_;
};
