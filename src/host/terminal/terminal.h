#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/paste.h"
#include "host/terminal/screen_painter.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/screen_grid.h"

// The user's terminal through ncursesw: shows the screen grid and reads the keyboard. Only one
// exists at a time; it owns the terminal from construction until restore() or destruction.
//
// Ctrl-C, SIGTERM and SIGHUP end the program (platform/shutdown.h): the signal wakes the keyboard
// wait, which, like the waits for sounds and the serial port, then runs the shutdown action; without
// one the program exits with 128 + the signal, and the terminal is restored on the way out. No file
// is being written at those points. A terminal that hangs up, or input that ends, counts as SIGHUP.
// Ctrl-Z (SIGTSTP) gives the terminal back and stops the program at the next keyboard wait; when it
// continues (SIGCONT, also after a stop it did not ask for) the whole screen is painted again.
//
// A window too small for the screen gets a notice of the size needed instead; keys typed meanwhile are
// dropped, but for Esc outside a line being edited, so that Esc still ends the program from the clock
// screen. Pastes arrive marked (bracketed paste) and are handed on as one key.
class Terminal : public Display, public Keyboard {
 public:
  // Throws std::runtime_error, saying why, when standard input or output is no terminal, the
  // terminal type is unknown or cannot move the cursor, or `colours` (ALMANAC_COLOURS: "", "cga" or "terminal") is not
  // understood.
  explicit Terminal(std::string_view colours = "");
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void present(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible) override;
  void bell() override;
  void set_extent(ScreenExtent extent) override { extent_ = extent; }
  void suspend() override;
  void resume() override;

  std::string poll_key() override;
  bool wait_for_key(double timeout_seconds) override;
  void pause(double seconds) override;

  // Repaints for the window's new size if it has changed; the waits of sounds and of the serial port call
  // it while they hold the program.
  void follow_pending_resize();
  // Gives the terminal back to the shell; safe to call more than once and from exit paths.
  void restore();
  // The same, leaving the text of the last screen on the terminal for the user to read.
  void restore_leaving_text();

 private:
  void hand_over();
  void take_over();
  void stop();
  void repaint_all();
  void write_out(const std::string& bytes) const;
  void show_notice(WindowSize needed);
  void follow_resize();
  void read_pending_keys();
  void decode_input(bool complete);
  std::chrono::steady_clock::time_point input_deadline() const;
  void decide_overdue_input();
  bool input_waiting(int timeout_ms);
  bool wait(double timeout_seconds, bool until_key);
  void take_signals();
  void write_screen_text() const;

  ScreenGrid wanted_;  // the grid the program last presented
  std::optional<ScreenPainter> painter_;
  ScreenExtent extent_ = ScreenExtent::whole_screen;
  std::vector<std::string> notice_;  // the lines of the notice on the terminal; empty while the screen shows
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  bool suspended_ = false;
  bool restored_ = false;
  std::string input_;  // bytes of a key whose rest has not come yet
  std::chrono::steady_clock::time_point input_since_;
  std::deque<std::string> keys_;
  PasteGatherer paste_;
  std::string paste_marks_on_, paste_marks_off_;
  std::string bell_;
  // A screen of its own for full-screen programs (xterm's alternate screen), which curses leaves at its
  // end to show the shell's again; vt100 and the Linux console have none.
  bool own_screen_ = false;
};
