#pragma once

// The audio libraries report on stderr while they probe for devices; on a terminal that would be written
// over the screen. stderr points at /dev/null for as long as this lives.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The ALSA library also reports later (an underrun, a device that went away). It is loaded with the audio
// library, so its error handler can be replaced without linking it directly.
void silence_alsa_messages();
