#pragma once
#include <alsa/asoundlib.h>

// The few functions of libasound that the device stream uses, loaded on first use.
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
  X(snd_pcm_rewindable) X(snd_pcm_rewind) X(snd_pcm_recover) X(snd_pcm_state) X(snd_lib_error_set_handler)

struct AlsaApi {
#define ALMANAC_ALSA_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  ALMANAC_ALSA_FUNCTIONS(ALMANAC_ALSA_POINTER)
#undef ALMANAC_ALSA_POINTER
};

// libasound, or nothing where it is missing. Its error messages are sent nowhere.
const AlsaApi* alsa_api();
