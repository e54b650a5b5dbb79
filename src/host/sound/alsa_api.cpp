/*
 * Fills a table of libasound functions once; callers get it only when complete.
 */
#include "host/sound/alsa_api.h"

#include "host/sound/loaded_library.h"

namespace {
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

bool load(AlsaApi& api) {
  void* library = open_library("libasound.so.2");
  if (!library) return false;
  bool all = true;
// With the load before `&& all`, a missing symbol does not skip later ones.
#define ALMANAC_ALSA_LOAD(name) all = load_symbol(library, #name, api.name) && all;
  ALMANAC_ALSA_FUNCTIONS(ALMANAC_ALSA_LOAD)
#undef ALMANAC_ALSA_LOAD
  if (all) api.snd_lib_error_set_handler(&ignore_alsa_message);
  return all;
}
}  // namespace

const AlsaApi* alsa_api() {
  static AlsaApi api;
  // A failed load is kept too and not retried.
  static const bool loaded = load(api);
  return loaded ? &api : nullptr;
}
