#pragma once
#include <string>

// Starts `program` with `argument` as its one argument, through no shell, detached: in a session of its
// own, with standard input, output and error on /dev/null, not waited for, its exit status ignored.
// A program name without a slash is looked up in PATH. A second fork leaves the program to init, so it
// never lingers as a zombie of ours. Returns false when it could not be started (no such program, no
// process to be had).
bool start_in_background(const std::string& program, const std::string& argument);
