#pragma once
#include <alsa/asoundlib.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

// The shared libraries of the sound server and of ALSA, opened at run time, so that the program starts
// and runs where they are missing and keeps them out of memory until a sound needs them. Each is a
// table of the few functions the streams use; the tests hand the streams tables of their own.

// clang-format off
#define ALMANAC_PULSE_FUNCTIONS(X) \
  X(pa_mainloop_new) \
  X(pa_mainloop_free) \
  X(pa_mainloop_get_api) \
  X(pa_mainloop_prepare) \
  X(pa_mainloop_poll) \
  X(pa_mainloop_dispatch) \
  X(pa_mainloop_set_poll_func) \
  X(pa_context_new) \
  X(pa_context_unref) \
  X(pa_context_connect) \
  X(pa_context_disconnect) \
  X(pa_context_get_state) \
  X(pa_context_get_server_info) \
  X(pa_stream_new) \
  X(pa_stream_unref) \
  X(pa_stream_connect_playback) \
  X(pa_stream_disconnect) \
  X(pa_stream_get_state) \
  X(pa_stream_write) \
  X(pa_stream_get_timing_info) \
  X(pa_stream_update_timing_info) \
  X(pa_operation_unref)
// clang-format on

struct PulseApi {
#define ALMANAC_PULSE_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ALMANAC_PULSE_FUNCTIONS(ALMANAC_PULSE_POINTER)
#undef ALMANAC_PULSE_POINTER
};

// libpulse, or nothing where it is missing.
const PulseApi* pulse_api();

#define ALMANAC_ALSA_FUNCTIONS(X) \
  X(snd_pcm_open)                 \
  X(snd_pcm_close)                \
  X(snd_pcm_set_params)           \
  X(snd_pcm_get_params)           \
  X(snd_pcm_prepare)              \
  X(snd_pcm_start)                \
  X(snd_pcm_writei)               \
  X(snd_pcm_delay)                \
  X(snd_pcm_avail)                \
  X(snd_pcm_rewindable)           \
  X(snd_pcm_rewind) X(snd_pcm_recover) X(snd_pcm_state) X(snd_pcm_type) X(snd_lib_error_set_handler)

struct AlsaApi {
#define ALMANAC_ALSA_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ALMANAC_ALSA_FUNCTIONS(ALMANAC_ALSA_POINTER)
#undef ALMANAC_ALSA_POINTER
};

// libasound, or nothing where it is missing. Its error messages are sent nowhere.
const AlsaApi* alsa_api();
