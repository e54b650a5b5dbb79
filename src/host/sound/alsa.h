#pragma once
#include <atomic>
#include <memory>

#include "host/sound/device.h"

struct AlsaApi;

// The ALSA default device, opened directly with a long buffer: where no sound server answers (a console
// machine). Nothing when libasound is missing or the device cannot be opened.
std::unique_ptr<StreamDevice> open_alsa_stream(const std::atomic<bool>& cancel, SoundClock& clock);
// The named device through the given functions (a test's own device).
std::unique_ptr<StreamDevice> open_alsa_stream(const AlsaApi& alsa, const char* name, SoundClock& clock);
