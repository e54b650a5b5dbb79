#pragma once
#include <string>
#include <vector>

// The calendar commands (--export, --import, --sync) are a program of their own, almanac-calendar, so
// that the clock never loads what they need (HTTP with TLS, iCalendar, XML): the clock's program hands
// such a command line over to it whole.

// This program's own file, or empty when the kernel does not say.
std::string own_program_file();

// Where almanac-calendar is looked for, first to last: beside `own_file` (the build tree), in the
// install's folder for it reached from `own_file`'s folder (an install moved or under DESTDIR), and
// where it was configured to be installed.
std::vector<std::string> calendar_program_places(const std::string& own_file);

// Replaces this process with almanac-calendar and the same arguments (argv[0] included, which it
// ignores). Returns only when it cannot: why, for standard error.
std::string run_calendar_program(char* const argv[]);
