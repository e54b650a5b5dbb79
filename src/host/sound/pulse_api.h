#pragma once
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

// The few functions of libpulse that the stream uses, loaded on first use.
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
