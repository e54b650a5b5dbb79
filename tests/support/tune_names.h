#pragma once
// The clock's tunes by name, so that a test can say which tunes it heard and in what order.
#include <string>
#include <vector>

#include "platform/sound.h"

// "quarter past", "half past", "quarter to", "hour", "strike" or "alarm"; "?" for any other tune.
std::string tune_name(const Tune& tune);
