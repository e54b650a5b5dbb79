#pragma once
#include <functional>
#include <string>

// Hands each name in the directory to `take` until it returns false; nothing where the directory
// cannot be read.
void for_each_entry(const std::string& directory, const std::function<bool(const char* name)>& take);
