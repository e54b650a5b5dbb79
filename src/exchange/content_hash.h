#pragma once
#include <string>
#include <string_view>

// SHA-256 of the bytes, as 64 lower-case hex digits: the same text gives the same name on every
// machine and in every run.
std::string sha256_hex(std::string_view bytes);
