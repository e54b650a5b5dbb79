#pragma once
#include <string>
#include <string_view>

// The few word tests the importer's readers share; plain ASCII, whatever the locale.
bool is_blank(char c);
std::string_view trimmed(std::string_view text);
std::string lower(std::string_view text);
bool all_digits(std::string_view text);
// The value of a run of digits that all_digits accepted.
int number(std::string_view digits);
