#pragma once
#include <functional>

#include "host/file_places.h"

// Hands each name in the directory to `take` until it returns false; nothing where the directory
// cannot be read.
void for_each_entry(const OpenDirectory& directory, const std::function<bool(const char* name)>& take);
