#pragma once
#include <memory>

#include "host/sound/sink.h"

// The default output device of the audio library, or nothing when there is none or it cannot be opened.
std::unique_ptr<AudioSink> open_sound_device();
