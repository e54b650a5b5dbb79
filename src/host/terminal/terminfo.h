#pragma once
#include <string>

// The parts of terminfo that curses.h leaves out (term.h defines a macro for every capability name, so it
// is kept to terminfo.cpp).

// A string of the current terminal as the terminal takes it: its padding ($<5>) turned into the pad
// characters the line's speed needs, or dropped where the terminal needs none (it has XON/XOFF flow
// control, say); never left in as text.
std::string padded(const std::string& text);

// A string capability of the current terminal; "" when it has none.
std::string capability(const char* name);

// Looks up $TERM for standard output before curses takes the terminal. What is wrong with it for a
// full-screen program (unknown, or unable to place the cursor), or "" when nothing is.
std::string terminal_type_problem();
