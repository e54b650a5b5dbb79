#pragma once
#include <dlfcn.h>

// Shared libraries opened at run time, so that the program starts and runs where they are missing and
// keeps them out of memory until a sound needs them.
inline void* open_library(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

template <typename Function>
bool load_symbol(void* library, const char* name, Function& into) {
  into = reinterpret_cast<Function>(dlsym(library, name));
  return into != nullptr;
}
