#pragma once
#include <string>
#include <vector>

// Starts `program` with `argument` as its one argument, through no shell, detached: in a session of its
// own, with standard input, output and error on /dev/null, not waited for, its exit status ignored.
// A program name without a slash is looked up in PATH. A second fork leaves the program to init, so it
// never lingers as a zombie of ours. Returns 0 once the program runs, or the errno of why it could not
// be started: ENOENT (no such program), EACCES (not an executable file), a fork's or the exec's own.
int start_in_background(const std::string& program, const std::string& argument);

// A program start_watched started: its pid and the reading end of a pipe on its standard error (not
// blocking), both for the caller to collect and close; or, with `error`, why it could not be started.
struct WatchedProgram {
  int pid = -1;
  int errors = -1;
  int error = 0;
};
// Starts `program` with `argument` as start_in_background does, but as a child of ours, with its
// standard error into a pipe, so that the caller can learn how it ended, and with the `added`
// variables ("NAME=value") in its environment besides ours.
WatchedProgram start_watched(const std::string& program, const std::string& argument,
                             const std::vector<std::string>& added = {});

// The file `program` names, as start_in_background finds it (PATH searched for a name without a
// slash); empty when there is no executable regular file.
std::string find_program(const std::string& program);
