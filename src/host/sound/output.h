#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "platform/sound.h"

// ALMANAC_SOUND: "auto" (or empty) plays through the default sound device and passes in silence, at the
// same pace, when there is none, ringing terminal_bell once per note of an alert tune; "none" is silent
// and returns at once; "wav:FILE" writes every sample that sounds, in the order played and at its real
// pace, to a WAV file. The terminal bell is rung through terminal_bell, except with "none".
std::unique_ptr<SoundOutput> make_host_sound_output(std::string_view setting, std::function<void()> terminal_bell);
