#pragma once
#include <atomic>
#include <memory>

#include "host/sound/device.h"

struct PulseApi;

// One playback stream to the desktop's sound server through libpulse (PulseAudio, or PipeWire's pulse
// service), written far ahead and placed by the server's own latency report. Nothing when libpulse is
// missing or no server answers within a moment; a server is never started for it.
std::unique_ptr<StreamDevice> open_pulse_stream(const std::atomic<bool>& cancel, SoundClock& clock);
// The same through the given functions (a test's own server).
std::unique_ptr<StreamDevice> open_pulse_stream(const PulseApi& pa, const std::atomic<bool>& cancel, SoundClock& clock);
