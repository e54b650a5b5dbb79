#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "host/terminal/key_decoder.h"
#include "host/terminal/short_window.h"
#include "host/terminal/terminal_colours.h"
#include "host/terminal/terminal_signals.h"
#include "host/terminal/terminfo.h"
#include "platform/cp437.h"
#include "platform/shutdown.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

// A lone ESC is ESC once nothing has followed it for this long; the rest of a sequence that has begun
// may take longer to come over a slow link.
constexpr auto escape_delay = std::chrono::milliseconds(100);
constexpr auto sequence_delay = std::chrono::milliseconds(1000);
Terminal* active = nullptr;

void restore_at_exit() {
  if (active) active->restore();
}

std::string with_parameters(const std::string& format, int a, int b = 0) {
  if (format.empty()) return {};
  const char* text = ::tiparm(format.c_str(), a, b);
  return text ? padded(text) : "";
}

// tmux erases with the background colour set, as xterm does, though its terminfo entries (made from
// screen's, which does not by default) leave bce out.
bool erases_in_background_colour() {
  if (::tigetflag("bce") > 0) return true;
  const char* name = ::termname();
  return name && std::string_view(name).substr(0, 4) == "tmux";
}

// The terminal's own strings, from terminfo, for the painter.
TerminalStrings terminal_strings() {
  TerminalStrings strings;
  const std::string cup = capability("cup");
  const std::string setaf = capability("setaf");
  const std::string setab = capability("setab");
  strings.move = [cup](int row, int col) { return with_parameters(cup, row, col); };
  strings.foreground = [setaf](int colour) { return with_parameters(setaf, colour); };
  strings.background = [setab](int colour) { return with_parameters(setab, colour); };
  strings.reset = padded(capability("sgr0"));
  strings.bold = padded(capability("bold"));
  strings.blink = padded(capability("blink"));
  strings.reverse = padded(capability("rev"));
  strings.clear = padded(capability("clear"));
  strings.erase_line = padded(capability("el"));
  strings.hide_cursor = padded(capability("civis"));
  strings.show_cursor = padded(capability("cnorm"));
  const bool margins = ::tigetflag("am") > 0;
  strings.wraps_late = margins && ::tigetflag("xenl") > 0;
  strings.corner_scrolls = margins && !strings.wraps_late;
  strings.background_erase = erases_in_background_colour();
  return strings;
}

int terminal_colours() {
  const int colours = ::tigetnum("colors");
  return colours > 0 && !capability("setaf").empty() && !capability("setab").empty() ? colours : 0;
}

// A terminal that hung up, or input at its end, would wake every wait at once: the program ends
// as if it had received SIGHUP.
bool input_gone(short revents) {
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  int waiting = 0;
  return (revents & POLLIN) && ::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

// The terminal's own string where its terminfo has one, the fallback otherwise: xterm's bracketed paste
// marks, which terminals that do not know them ignore, and the bell character.
std::string own_string_or(const char* name, const char* fallback) {
  const std::string own = capability(name);
  return own.empty() ? fallback : padded(own);
}

}  // namespace

Terminal::Terminal(std::string_view colours) {
  ColourMode mode = ColourMode::none;
  // Keys read from a file or a pipe would end at once or never come.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    throw std::runtime_error("standard input and output must be a terminal");
  if (!install_terminal_signals()) throw std::runtime_error("cannot create a pipe");
  if (const std::string problem = terminal_type_problem(); !problem.empty()) throw std::runtime_error(problem);
  // No locale is loaded (a millisecond or two of the start): keys are decoded from UTF-8 by the program
  // itself, the painter writes its glyphs as UTF-8, and curses writes no text.
  if (!::newterm(nullptr, stdout, stdin)) throw std::runtime_error("the terminal could not be set up");
  if (!choose_colour_mode(terminal_colours(), colours, mode)) {
    ::endwin();
    throw std::runtime_error("ALMANAC_COLOURS must be cga or terminal");
  }
  active = this;
  static bool exit_hook = false;
  if (!exit_hook) exit_hook = std::atexit(restore_at_exit) == 0;
  ::cbreak();
  ::noecho();
  ::nonl();
  ::intrflush(stdscr, FALSE);
  // Curses puts the keypad in application mode; the keys themselves are read from the terminal's bytes.
  ::keypad(stdscr, TRUE);
  // The screen is painted whole by the first present; updates check for typed keys themselves.
  ::typeahead(-1);
  // The painter writes the screen itself and keys are read from the terminal's bytes; curses only sets
  // the terminal's modes, and stdscr is never touched.
  painter_.emplace(terminal_strings(), mode);
  painter_->reset(LINES, COLS);
  bell_ = own_string_or("bel", "\a");
  own_screen_ = !capability("smcup").empty();
  paste_marks_on_ = own_string_or("BE", "\x1b[?2004h");
  paste_marks_off_ = own_string_or("BD", "\x1b[?2004l");
  write_out(paste_marks_on_);
}

Terminal::~Terminal() {
  restore();
  if (active != this) return;
  active = nullptr;
}

// While suspended the terminal is the shell escape's, which a signal may have ended in its own modes.
void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  if (!::isendwin()) {
    if (painter_) write_out(painter_->hand_back() + paste_marks_off_);
    ::endwin();
  } else if (suspended_) {
    ::reset_shell_mode();
  }
}

void Terminal::restore_leaving_text() {
  const bool was_open = !restored_ && !suspended_;
  restore();
  if (was_open) write_screen_text();
}

// The terminal's own screen comes back when curses ends; the lines the program last showed are
// written onto it, so that the shell's heading, the exit screen or add-event mode's confirmation
// stays in view. A terminal without a screen of its own still shows them: curses left the cursor on
// the last row, and the shell's prompt goes on a new line below them.
void Terminal::write_screen_text() const {
  if (!own_screen_) {
    write_out("\n");
    return;
  }
  int first = 0, last = 0;
  for (int row = 1; row <= screen_rows; ++row) {
    if (wanted_.row_text(row).find_first_not_of(' ') == std::string::npos) continue;
    if (first == 0) first = row;
    last = row;
  }
  std::string out;
  bool blank_before = false;
  for (int row = first; row >= 1 && row <= last; ++row) {
    std::string line = wanted_.row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    // A run of empty rows is written as one empty line.
    if (line.empty() && blank_before) continue;
    blank_before = line.empty();
    out += cp437_to_utf8(line) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void Terminal::write_out(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&out, 1, 100);
    } else {
      return;
    }
  }
}

void Terminal::present(const ScreenGrid& grid, int cursor_row, int cursor_col, bool cursor_visible) {
  wanted_ = grid;
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  cursor_visible_ = cursor_visible;
  if (suspended_ || restored_) return;
  WindowSize needed = needed_size(wanted_, extent_, cursor_row_, cursor_col_, cursor_visible_);
  const int left_out =
      needed.lines == short_window_lines + 1 ? row_to_leave_out(wanted_, cursor_row_, cursor_visible_) : 0;
  if (left_out > 0) needed.lines = short_window_lines;
  if (!painter_->holds(needed)) return show_notice(needed);
  notice_.clear();
  if (left_out == 0 || painter_->holds({short_window_lines + 1, needed.columns}))
    return write_out(painter_->paint(wanted_, cursor_row_, cursor_col_, cursor_visible_));
  const int folded_row = cursor_row_ > left_out ? cursor_row_ - 1 : cursor_row_;
  write_out(painter_->paint(without_row(wanted_, left_out), folded_row, cursor_col_, cursor_visible_));
}

// Short lines, so that all of it shows in a narrow window too; written again only when it changes.
void Terminal::show_notice(WindowSize needed) {
  const WindowSize now = painter_->size();
  const auto size_text = [](WindowSize size) {
    return std::to_string(size.columns) + " x " + std::to_string(size.lines);
  };
  std::vector<std::string> lines = {"Please enlarge the terminal",
                                    "to " + size_text(needed) + " (now " + size_text(now) + ").",
                                    "Ctrl-C ends the program."};
  if (lines == notice_) return;
  notice_ = std::move(lines);
  write_out(painter_->notice(notice_));
}

void Terminal::repaint_all() {
  notice_.clear();
  present(ScreenGrid(wanted_), cursor_row_, cursor_col_, cursor_visible_);
}

void Terminal::follow_resize() {
  forget_signal(TerminalSignal::resize);
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    painter_->reset(size.ws_row, size.ws_col);
  } else {
    painter_->reset(LINES, COLS);
  }
  if (!suspended_) repaint_all();
}

// One write of its own, so that the sound's thread may ring it while the screen is being painted:
// a terminal carries out a bell that falls inside an escape sequence and goes on with the sequence.
void Terminal::bell() { [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, bell_.data(), bell_.size()); }

void Terminal::hand_over() {
  ::def_prog_mode();
  write_out(painter_->hand_back() + paste_marks_off_);
  ::endwin();
}

void Terminal::take_over() {
  ::reset_prog_mode();
  // Curses takes the terminal back (its own screen and keypad mode) with an empty update of its own.
  ::refresh();
  write_out(paste_marks_on_);
  follow_resize();
}

void Terminal::suspend() {
  if (suspended_ || restored_) return;
  suspended_ = true;
  hand_over();
  write_screen_text();
}

// A Ctrl-Z typed while the command shell had the terminal was the shell's, and so is what was typed
// ahead of the shell's end: thrown away, it becomes no command of the program's.
void Terminal::resume() {
  if (!suspended_ || restored_) return;
  suspended_ = false;
  forget_signal(TerminalSignal::stop);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  input_.clear();
  keys_.clear();
  paste_ = PasteGatherer();
  take_over();
}

// Ctrl-Z: the terminal goes back to the shell in its own modes while the program is stopped, and
// the whole screen is painted again as soon as it continues. Only the keyboard's waits stop: a sound's
// wait that stood still would take its sink for hung.
void Terminal::stop() {
  forget_signal(TerminalSignal::stop);
  if (suspended_ || restored_) return;
  hand_over();
  stop_job();
  forget_signal(TerminalSignal::resume);
  take_over();
}

void Terminal::follow_pending_resize() {
  if (signal_pending(TerminalSignal::resize)) follow_resize();
}

void Terminal::take_signals() {
  if (signal_pending(TerminalSignal::stop)) stop();
  // Continued after a stop it did not ask for (kill -STOP): whatever the shell wrote is on the screen,
  // and the modes may be the shell's.
  if (signal_pending(TerminalSignal::resume)) {
    forget_signal(TerminalSignal::resume);
    if (!suspended_ && !restored_) take_over();
  }
  follow_pending_resize();
  end_if_shutdown_requested();
}

void Terminal::read_pending_keys() {
  if (suspended_ || restored_) return;
  int waiting = 0;
  if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting <= 0) return;
  std::string bytes(static_cast<std::size_t>(waiting), '\0');
  const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
  if (n <= 0) return;
  input_.append(bytes, 0, static_cast<std::size_t>(n));
  input_since_ = std::chrono::steady_clock::now();
  decode_input(false);
}

// Keys typed while the notice shows are thrown away, since nothing they would do can be seen; but Esc,
// outside a line being edited, does what it does there (ends the program from the clock screen).
void Terminal::decode_input(bool complete) {
  std::size_t used = 0;
  while (used < input_.size()) {
    DecodedKey decoded = decode_key(std::string_view(input_).substr(used), complete);
    if (decoded.length == 0) break;
    used += decoded.length;
    std::string key = paste_.take(std::move(decoded.key));
    if (key.empty()) continue;
    if (notice_.empty() || (key == keys::escape && !cursor_visible_)) keys_.push_back(std::move(key));
  }
  input_.erase(0, used);
}

// When the start of a key waiting for its rest is to be decided as it stands.
std::chrono::steady_clock::time_point Terminal::input_deadline() const {
  return input_since_ + (input_ == "\x1b" ? escape_delay : sequence_delay);
}

void Terminal::decide_overdue_input() {
  if (!input_.empty() && std::chrono::steady_clock::now() >= input_deadline()) decode_input(true);
}

// Keys are read only when the terminal has input waiting, so a quiet terminal costs one poll(2) and
// nothing more.
bool Terminal::input_waiting(int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeout_ms);
  if (ready <= 0) return false;
  if (fds[1].revents & POLLIN) drain_signal_wakes();
  if (input_gone(fds[0].revents)) note_shutdown_signal(SIGHUP);
  return (fds[0].revents & POLLIN) != 0;
}

std::string Terminal::poll_key() {
  take_signals();
  if (keys_.empty() && input_waiting(0)) read_pending_keys();
  decide_overdue_input();
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool Terminal::wait_for_key(double timeout_seconds) { return wait(timeout_seconds, true); }

void Terminal::pause(double seconds) { wait(seconds, false); }

bool Terminal::wait(double timeout_seconds, bool until_key) {
  using steady = std::chrono::steady_clock;
  const bool forever = timeout_seconds < 0;
  const auto deadline = steady::now() + std::chrono::duration_cast<steady::duration>(
                                            std::chrono::duration<double>(forever ? 0 : timeout_seconds));
  for (;;) {
    take_signals();
    if (until_key && !keys_.empty()) return true;
    int wait_ms = -1;
    if (!forever) {
      const auto left = std::chrono::duration<double, std::milli>(deadline - steady::now()).count();
      if (left <= 0) return !keys_.empty();
      wait_ms = static_cast<int>(std::ceil(left));
    }
    if (!input_.empty()) {
      const auto left = std::chrono::duration<double, std::milli>(input_deadline() - steady::now()).count();
      const int input_ms = std::max(0, static_cast<int>(std::ceil(left)));
      wait_ms = wait_ms < 0 ? input_ms : std::min(wait_ms, input_ms);
    }
    if (input_waiting(wait_ms)) read_pending_keys();
    decide_overdue_input();
  }
}
