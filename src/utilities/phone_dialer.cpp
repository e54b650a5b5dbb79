#include "utilities/phone_dialer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/shadowed_box.h"
#include "platform/text.h"
#include "screen/failure_report.h"
#include "state/data_files.h"

namespace {
// Asks until the answer is 1 or 2, and records the port in almanac.dat for later runs.
FileResult ask_port(ProgramState& state, Platform& platform) {
  for (;;) {
    platform.console.clear();
    platform.console.print_line("You have not set your communications port in the ALMANAC.DAT file.");
    const std::string answer = platform.console.input_text("Is your modem connected to COM1: or COM2: (type 1 or 2) ");
    if (answer == "1" || answer == "2") {
      state.com_port = answer == "1" ? "COM1:" : "COM2:";
      return append_almanac_line(platform.files, "PORT=" + state.com_port);
    }
  }
}

bool is_dial_character(char c) {
  return (c >= '0' && c <= '9') || std::string_view("*#ABCDabcd,WwPpTt!@ -()").find(c) != std::string_view::npos;
}

// Why a typed number is no number to dial: nothing when it is one.
std::optional<std::string_view> dial_refusal(std::string_view number) {
  if (text_value(number) == 0) return "";
  if (!std::ranges::all_of(number, is_dial_character))
    return "Only digits, * # A-D , W P T ! @ - ( ) and blanks.";
  if (number.size() > longest_dial_number) return "At most 40 characters.";
  return std::nullopt;
}

// The number as typed; empty when the user typed none.
std::string ask_number(Platform& platform) {
  for (;;) {
    draw_dialogue_box(entry_box, platform.console);
    platform.console.print_line_at(15, 20, "Enter number: ");
    platform.console.locate(15, 34);
    std::string number = platform.console.input_line("");
    const std::optional<std::string_view> refusal = number.empty() ? std::nullopt : dial_refusal(number);
    if (!refusal) return number;
    use_colours(platform.console, dialogue_colours);
    platform.console.clear();
    platform.console.locate(10, 20);
    platform.console.print("Invalid entry; retry...");
    if (!refusal->empty()) platform.console.print_line_at(12, 20, *refusal);
    platform.clock.sleep_or_key(3);
  }
}

// "COM1: could not be opened (/dev/ttyS0: No such file or directory)."
Stage port_failed(const ProgramState& state, Platform& platform, std::string_view what_failed) {
  const std::string why = platform.serial.failure();
  platform.serial.close();
  use_colours(platform.console, dialogue_colours);
  return report_failure(platform, state.com_port + " could not be " + std::string(what_failed) +
                                      (why.empty() ? "" : " (" + why + ")") + ".");
}

// The modem dials; the user takes the call on the handset and the modem hangs up.
Stage dial(const std::string& number, const ProgramState& state, Platform& platform) {
  SerialPort& port = platform.serial;
  if (!port.open(state.com_port)) return port_failed(state, platform, "opened");
  if (!port.write_line("ATDT" + number)) return port_failed(state, platform, "written");
  platform.clock.sleep_or_key(4);
  use_colours(platform.console, dialogue_colours);
  platform.console.locate(23, 24);
  platform.console.input_text("Lift Receiver and Press ENTER...");
  if (!port.write_line("ATH")) return port_failed(state, platform, "written");
  port.close();
  return Stage::redraw_clock_screen;
}
}  // namespace

Stage run_phone_dialer(ProgramState& state, Platform& platform) {
  if (state.com_port.empty()) {
    if (const FileResult stored = ask_port(state, platform); !stored)
      return report_failure(platform, file_failure_text(almanac_file, stored));
  }
  const std::string number = ask_number(platform);
  if (number.empty()) return Stage::redraw_clock_screen;
  return dial(number, state, platform);
}
