#pragma once
#include <string>

#include "startup/program_state.h"

// Reads year, day, month and days_before_month from facts; writes the moon values.
void compute_moon(AlmanacFacts& facts, int hour);
std::string phase_text(const AlmanacFacts& facts);
