#pragma once
#include <functional>

// Runs a program's whole work and returns its exit status. An error that nothing inside handles, memory
// running out above all, unwinds everything the work holds (a terminal is given back on the way) and
// ends it with one line on standard error, "NAME: stopped by an error: out of memory", and status 1,
// instead of an abort.
int run_stopping_on_error(const char* program_name, const std::function<int()>& work);
