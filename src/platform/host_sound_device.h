#pragma once
#include <memory>

#include "platform/host_sound_sink.h"

// The default output device of the audio library, or nothing when there is none or it cannot be opened.
std::unique_ptr<AudioSink> open_sound_device();
