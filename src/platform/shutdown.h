#pragma once
#include <chrono>
#include <functional>

// Ctrl-C, SIGTERM and SIGHUP end the program at the next point where nothing is half done: a wait
// for a key, for a sound to be heard, or for the serial port. The signal handler only records the
// signal; waits that may last longer than a moment look for it several times a second.

// Safe in a signal handler.
void note_shutdown_signal(int signal) noexcept;
// The signal recorded, or 0.
int shutdown_signal() noexcept;
// What ending means: restoring the terminal and leaving with 128 + the signal. Set by the owner of
// the terminal; until then the program simply exits.
void set_shutdown_action(std::function<void(int signal)> action);
// Runs the shutdown action when a signal has been recorded; it does not return then.
void end_if_shutdown_requested();
// What a wait that holds the program (a sound being heard, the serial port) does besides, each time it
// looks for a signal: the terminal follows a resize of its window. Set by the owner of the terminal; it
// runs on the waiting thread.
void set_wait_chore(std::function<void()> chore);
void run_wait_chore();
// How long a wait may go on before it looks for a signal again.
inline constexpr std::chrono::milliseconds shutdown_poll{100};
