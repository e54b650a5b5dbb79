#pragma once
// The signals the terminal follows. Their handlers only note them and wake the keyboard's wait, which
// then acts on them outside the handler: Ctrl-C, SIGTERM and SIGHUP end the program (platform/shutdown.h),
// a resize repaints, Ctrl-Z (SIGTSTP) stops the program at the next wait, SIGCONT takes the terminal back.

enum class TerminalSignal { resize, stop, resume };

// Creates the wake-up pipe and installs the handlers, before curses starts, so that curses keeps its own
// out of the way. Ctrl-Z is left alone where whoever started the program ignores it. False when the pipe
// cannot be made.
bool install_terminal_signals();
// The end of the pipe that a signal makes readable, for the keyboard's poll(2); and its emptying.
int signal_wake_fd();
void drain_signal_wakes();

bool signal_pending(TerminalSignal signal);
void forget_signal(TerminalSignal signal);

// Stops the program's job as Ctrl-Z would have without a handler. Where no shell could continue it (a
// process group that none controls, such as a program that is itself a terminal window's command) the
// system lets it run on at once.
void stop_job();
