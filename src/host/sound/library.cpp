/*
 * Opens libpulse and libasound on first demand and fills a table of function pointers by symbol
 * name. Callers get a table only when every symbol in it was found, and nullptr otherwise.
 */
#include "host/sound/library.h"

#include <dlfcn.h>

namespace {
void* open_library(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

template <typename Function>
bool load_symbol(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  return into != nullptr;
}

bool load(PulseApi& api) {
  void* library = open_library("libpulse.so.0");
  if (!library) return false;
  bool all = true;
// The lookup stands before `&& all`, so the names after a missing one are still looked up.
#define ALMANAC_PULSE_LOAD(name) all = load_symbol(library, #name, api.name) && all;
  ALMANAC_PULSE_FUNCTIONS(ALMANAC_PULSE_LOAD)
#undef ALMANAC_PULSE_LOAD
  return all;
}

extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

bool load(AlsaApi& api) {
  void* library = open_library("libasound.so.2");
  if (!library) return false;
  bool all = true;
#define ALMANAC_ALSA_LOAD(name) all = load_symbol(library, #name, api.name) && all;
  ALMANAC_ALSA_FUNCTIONS(ALMANAC_ALSA_LOAD)
#undef ALMANAC_ALSA_LOAD
  if (all) api.snd_lib_error_set_handler(&ignore_alsa_message);
  return all;
}
}  // namespace

const PulseApi* pulse_api() {
  static PulseApi api;
  // A static's initialiser runs once even when threads arrive together, so a failed load is kept
  // too and not tried again.
  static const bool loaded = load(api);
  return loaded ? &api : nullptr;
}

const AlsaApi* alsa_api() {
  static AlsaApi api;
  static const bool loaded = load(api);
  return loaded ? &api : nullptr;
}
