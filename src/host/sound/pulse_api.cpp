/*
 * Resolves libpulse's functions by name into one process-wide table, handed out only when all were
 * found.
 */
#include "host/sound/pulse_api.h"

#include <cstdlib>

#include "host/sound/loaded_library.h"

namespace {
bool load(PulseApi& api) {
  void* library = open_library("libpulse.so.0");
  if (!library) return false;
  bool all = true;
#define ALMANAC_PULSE_LOAD(name) all = load_symbol(library, #name, api.name) && all;
  ALMANAC_PULSE_FUNCTIONS(ALMANAC_PULSE_LOAD)
#undef ALMANAC_PULSE_LOAD
  return all;
}
}  // namespace

const PulseApi* pulse_api() {
  static PulseApi api;
  // Runs once, even when threads race here; a failure is kept and not retried.
  static const bool loaded = load(api);
  return loaded ? &api : nullptr;
}
