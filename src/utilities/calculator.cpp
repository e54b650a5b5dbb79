#include "utilities/calculator.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include "dialogue/shadowed_box.h"
#include "platform/text.h"
#include "screen/failure_report.h"

namespace {
bool is_function_key(std::string_view key) { return key == "+" || key == "-" || key == "*" || key == "/"; }

// A calculation that cannot be had abandons the calculator, as any failure abandons its command, and
// says why rather than leaving the user to wonder where the total went.
constexpr std::string_view too_large_text = "The number is beyond single precision; the calculation was abandoned.";
constexpr std::string_view division_by_zero_text = "Division by zero; the calculation was abandoned.";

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
  use_colours(console, dialogue_colours);
  console.print_line_at(10, 54, std::string(15, ' '));
  console.locate(10, 20);
}

// Keys are taken one by one until a function key; the total follows the leading number typed.
// Returns the function key, or nothing when the number is beyond single precision.
std::optional<std::string> take_first_entry(CalculatorTotal& total, Console& console) {
  for (;;) {
    show_prompt_line(console);
    console.print_line("First Entry and function (+,-,*,/): ");
    std::string key = console.wait_for_key();
    use_colours(console, box_colours);
    if (is_function_key(key)) {
      console.print_line_at(15, 25, key);
      return key;
    }
    total.first_entry_text += key;
    const std::optional<float> value = single(text_value(total.first_entry_text));
    if (!value) return std::nullopt;
    total.running_total = *value;
    console.print_line_at(15, 16, total.first_entry_text);
  }
}

// The second number and the result; the reason when the result cannot be had.
std::optional<std::string_view> take_next_entry(CalculatorTotal& total, Console& console, std::string_view function) {
  show_prompt_line(console);
  const std::optional<float> entry = single(console.input_number("Next Entry (then press ENTER):     "));
  if (!entry) return too_large_text;
  use_colours(console, box_colours);
  console.locate(15, 35);
  console.print_number(*entry);
  console.print(std::string(6, ' '));
  const std::optional<float> result = calculate(total.running_total, function, *entry);
  if (!result) return *entry == 0 && function == "/" ? division_by_zero_text : too_large_text;
  total.running_total = *result;
  console.print_at(15, 48, "=   ");
  console.print_number_line(*result);
  use_colours(console, dialogue_colours);
  console.print_line_at(19, 12, "Press a new function key, C to clear, or other key to quit.");
  return std::nullopt;
}
}  // namespace

Stage run_calculator(ProgramState& state, Platform& platform) {
  CalculatorTotal total;
  return run_calculator(state, platform, total);
}

Stage run_calculator(ProgramState&, Platform& platform, CalculatorTotal& total) {
  Console& console = platform.console;
  total = {};
  for (;;) {
    draw_dialogue_box(entry_box, console);
    std::optional<std::string> function = take_first_entry(total, console);
    if (!function) return report_failure(platform, too_large_text);
    for (;;) {
      if (const auto failure = take_next_entry(total, console, *function)) return report_failure(platform, *failure);
      const std::string key = console.wait_for_key();
      if (key == "C" || key == "c") {
        total = {};
        break;
      }
      console.clear();
      if (!is_function_key(key)) return Stage::redraw_clock_screen;
      draw_dialogue_box(entry_box, console);
      console.locate(15, 15);
      console.print_number(total.running_total);
      console.print("    ");
      console.print(key);
      function = key;
    }
  }
}
