#pragma once
#include <optional>
#include <string>

// Makes sure the data directory is there: a missing one is created, but never its parents, so that
// a mistyped path is refused rather than built. Returns why it cannot be used, or nothing.
std::optional<std::string> make_data_directory(const std::string& directory);
