#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/sound.h"

// ALMANAC_SOUND: "auto" (or empty) plays through the desktop's sound server, or the ALSA default device
// where none answers, and passes in silence, at the same pace, where neither does, ringing terminal_bell
// once per note of an alert tune; "none" is silent and returns at once; "wav:FILE" writes every sample
// that sounds, in the order played and at its real pace, to a WAV file. The terminal bell is rung
// through terminal_bell, except with "none".
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell);
// Whether `setting` is one of those.
bool is_sound_setting(std::string_view setting);
