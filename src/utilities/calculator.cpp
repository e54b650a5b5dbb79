#include "utilities/calculator.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "screen/frame.h"

namespace {
bool is_function_key(std::string_view key) { return key == "+" || key == "-" || key == "*" || key == "/"; }

// A value that single precision cannot hold is a failure for the calculator's caller.
std::optional<float> single(double x) {
  if (!std::isfinite(x) || std::fabs(x) > FLT_MAX) return std::nullopt;
  return static_cast<float>(x);
}

// Each operand is already single precision, so the double result rounds to the float result.
std::optional<float> calculate(float total, std::string_view function, float entry) {
  const double a = total, b = entry;
  if (function == "+") return single(a + b);
  if (function == "-") return single(a - b);
  if (function == "*") return single(a * b);
  if (entry == 0) return std::nullopt;
  return single(a / b);
}

void show_prompt_line(Console& console) {
  console.colour(14, 1);
  console.print_line_at(10, 54, std::string(15, ' '));
  console.locate(10, 20);
}

// Keys are taken one by one until a function key; the total follows the leading number typed.
// Returns the function key, or nothing when the number is beyond single precision.
std::optional<std::string> take_first_entry(ProgramState& state, Console& console) {
  for (;;) {
    show_prompt_line(console);
    console.print_line("First Entry and function (+,-,*,/): ");
    std::string key = wait_for_key(console);
    console.colour(14, 4);
    if (is_function_key(key)) {
      console.print_line_at(15, 25, key);
      return key;
    }
    state.first_entry_text += key;
    const std::optional<float> total = single(text_value(state.first_entry_text));
    if (!total) return std::nullopt;
    state.running_total = *total;
    console.print_line_at(15, 16, state.first_entry_text);
  }
}

// The second number and the result; false when the result cannot be had.
bool take_next_entry(ProgramState& state, Console& console, std::string_view function) {
  show_prompt_line(console);
  const std::optional<float> entry = single(console.input_number("Next Entry (then press ENTER):     "));
  if (!entry) return false;
  console.colour(14, 4);
  console.locate(15, 35);
  console.print_number(*entry);
  console.print(std::string(6, ' '));
  const std::optional<float> result = calculate(state.running_total, function, *entry);
  if (!result) return false;
  state.running_total = *result;
  console.print_at(15, 48, "=   ");
  console.print_number_line(*result);
  console.colour(14, 1);
  console.print_line_at(19, 12, "Press a new function key, C to clear, or other key to quit.");
  return true;
}

void clear_total(ProgramState& state) {
  state.running_total = 0;
  state.first_entry_text.clear();
}
}  // namespace

void draw_calculator_box(Console& console) {
  console.colour(14, 1);
  console.clear();
  draw_shadowed_box(console, 14, 15, 53, 3, 14, 4);
}

std::string wait_for_key(Console& console) { return console.wait_for_key(); }

Stage run_calculator(ProgramState& state, Platform& p) {
  Console& console = p.console;
  clear_total(state);
  for (;;) {
    draw_calculator_box(console);
    std::optional<std::string> function = take_first_entry(state, console);
    if (!function) return Stage::choose_quotation;
    for (;;) {
      if (!take_next_entry(state, console, *function)) return Stage::choose_quotation;
      const std::string key = wait_for_key(console);
      if (key == "C" || key == "c") {
        clear_total(state);
        break;
      }
      console.clear();
      if (!is_function_key(key)) return Stage::redraw_clock_screen;
      draw_calculator_box(console);
      console.locate(15, 15);
      console.print_number(state.running_total);
      console.print("    ");
      console.print(key);
      function = key;
    }
  }
}
