#pragma once

// `almanac --help` and `almanac --version`: answered before the terminal is opened, so that they
// work anywhere. Returns the exit status when the command line was one of them, -1 otherwise
// (every other tail is the clock's own, read as always).
int answer_help_or_version(int argc, char** argv);
