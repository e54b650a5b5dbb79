#pragma once
#include <atomic>
#include <memory>

#include "host/sound/stream_device.h"

// The ALSA default device, opened directly with a long buffer: where no sound server answers (a console
// machine). Nothing when libasound is missing or the device cannot be opened.
std::unique_ptr<StreamDevice> open_alsa_stream(const std::atomic<bool>& cancel);
