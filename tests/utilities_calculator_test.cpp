/*
 * Drives the calculator with scripted keys and checks the screen, the running total and the stage
 * it ends in. Most cases build a CalculatorRig, whose run() queues the keys and turns ScriptEnded
 * into an empty result, so std::nullopt means the calculator was still waiting for input. Expected
 * calculation lines come from box_row(), which fills the rest of the row with blanks, so stray
 * text in the box fails a test as surely as a wrong number.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dialogue/shadowed_box.h"
#include "support/test_platform.h"
#include "utilities/calculator.h"

namespace {
struct CalculatorRig {
  TestPlatform t;
  ProgramState state;
  // Kept outside run(), so a second run on the same rig starts with whatever the first one left
  // here.
  CalculatorTotal total;

  // The stage the calculator ends in, or nothing while it still waits for a key.
  std::optional<Stage> run(std::string_view typed) {
    t.keys.type(typed);
    try {
      return run_calculator(state, t.platform, total);
    } catch (const ScriptEnded&) {
      return std::nullopt;
    }
  }
  // The calculation line inside the box, columns 15-67.
  std::string line() const { return t.row(15, 15, 67); }
};

// A row of the box (53 columns from column 15) with texts put at the given columns.
std::string box_row(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string row(53, ' ');
  // Column 15 is index 0, so {52, " 15"} overwrites indexes 37 to 39. The row stays 53 characters
  // long as long as each text fits inside it.
  for (const auto& [col, text] : texts) row.replace(static_cast<std::size_t>(col - 15), text.size(), text);
  return row;
}

const std::string key_hint = "Press a new function key, C to clear, or other key to quit.";
}  // namespace

TEST(Calculator, AddsAndShowsTheCalculationLine) {
  CalculatorRig f;
  EXPECT_EQ(f.run("12+3\r"), std::nullopt);
  EXPECT_EQ(f.line(), box_row({{16, "12"}, {25, "+"}, {35, " 3"}, {48, "="}, {52, " 15"}}));
  EXPECT_EQ(f.t.row(19, 12, 70), key_hint);
  EXPECT_EQ(f.t.row(10, 20, 58), "Next Entry (then press ENTER):     ? 3 ");
  EXPECT_FLOAT_EQ(f.total.running_total, 15);
  // The box covers rows 14-16 and columns 15-67 on background 4. Its shadow lies one row down and
  // two columns right, so it shows at (17,17), (17,69) and (15,69), while (14,68) and (17,16) just
  // miss both and keep background 1.
  const struct {
    int row, col, fg, bg;
  } cells[] = {
      {15, 16, 14, 4}, {15, 25, 14, 4}, {15, 53, 14, 4}, {14, 15, 14, 4}, {16, 67, 14, 4}, {17, 17, 0, 0},
      {17, 69, 0, 0},  {15, 69, 0, 0},  {14, 68, 14, 1}, {17, 16, 14, 1}, {19, 12, 14, 1}, {10, 20, 14, 1},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(f.t.cell(c.row, c.col).fg, c.fg) << c.row << "," << c.col;
    EXPECT_EQ(f.t.cell(c.row, c.col).bg, c.bg) << c.row << "," << c.col;
  }
}

TEST(Calculator, FirstEntryCountsOnlyItsLeadingNumber) {
  const struct {
    const char* typed;
    const char* shown;  // at column 16
    float total;
  } cases[] = {
      {"+5\r", "", 5},           // a function key first works on the total 0
      {"12a3+1\r", "12a3", 13},  // every key shows, only 12 counts
      {"x*4\r", "x", 0},
      {"2.5*4\r", "2.5", 10},
  };
  for (const auto& c : cases) {
    CalculatorRig f;
    EXPECT_EQ(f.run(c.typed), std::nullopt) << c.typed;
    // Reads one column past the expected text, so the blank there proves that nothing more was
    // shown. For "12a3" that is columns 16 to 20.
    EXPECT_EQ(f.t.row(15, 16, 15 + static_cast<int>(std::string(c.shown).size() + 1)), std::string(c.shown) + " ")
        << c.typed;
    EXPECT_FLOAT_EQ(f.total.running_total, c.total) << c.typed;
  }
}

TEST(Calculator, ChainedFunctionCarriesTheTotal) {
  CalculatorRig f;
  EXPECT_EQ(f.run("12+3\r-20\r"), std::nullopt);
  // The total 15 becomes the first operand, and 15 - 20 gives -5. A positive number carries a
  // leading blank where a negative one has its minus sign, hence " 15" but "-5".
  EXPECT_EQ(f.line(), box_row({{15, " 15"}, {23, "-"}, {35, " 20"}, {48, "="}, {52, "-5"}}));
  EXPECT_FLOAT_EQ(f.total.running_total, -5);
  EXPECT_EQ(f.t.row(19, 12, 70), key_hint);

  CalculatorRig g;
  // 7*6 is 42, 42/4 is 10.5 and 10.5*2 is 21; the line shows just the last step.
  EXPECT_EQ(g.run("7*6\r/4\r*2\r"), std::nullopt);
  EXPECT_EQ(g.line(), box_row({{15, " 10.5"}, {25, "*"}, {35, " 2"}, {48, "="}, {52, " 21"}}));
}

TEST(Calculator, ClearKeyStartsAgainFromNothing) {
  for (const char* clear : {"C", "c"}) {
    CalculatorRig f;
    EXPECT_EQ(f.run(std::string("12+3\r") + clear), std::nullopt) << clear;
    EXPECT_FLOAT_EQ(f.total.running_total, 0);
    EXPECT_EQ(f.total.first_entry_text, "");
    EXPECT_EQ(f.line(), std::string(53, ' ')) << "a fresh box";
    // Screen positions count from 1, so (0, 0) stands for text that is nowhere on the screen.
    EXPECT_EQ(f.t.find(key_hint), std::make_pair(0, 0));
    EXPECT_EQ(f.t.row(10, 20, 55), "First Entry and function (+,-,*,/): ");

    // A calculation after the clear must not pick up the old total: 7+1 gives 8.
    CalculatorRig g;
    EXPECT_EQ(g.run(std::string("12+3\r") + clear + "7+1\r"), std::nullopt);
    EXPECT_EQ(g.line(), box_row({{16, "7"}, {25, "+"}, {35, " 1"}, {48, "="}, {52, " 8"}})) << clear;
  }
}

TEST(Calculator, OtherKeyAfterAResultLeavesForTheClock) {
  for (const std::string& key : {keys::enter, keys::escape, std::string("x"), keys::function_key(1), keys::up}) {
    CalculatorRig f;
    EXPECT_EQ(f.run("12+3\r" + key), Stage::redraw_clock_screen);
    EXPECT_EQ(f.t.find("15"), std::make_pair(0, 0)) << "screen cleared";
    EXPECT_EQ(f.t.cell(15, 20).bg, 1);
  }
}

TEST(Calculator, FailuresSayWhyAndFallBackToANewQuotation) {
  const std::string too_large = "The number is beyond single precision; the calculation was abandoned.";
  const std::string by_zero = "Division by zero; the calculation was abandoned.";
  // The limit is met at different points: in the first entry (1E39, before any function key), in a
  // later entry (+1E39), in a product (3E38*10), and in a total that only the second subtraction
  // takes to -6E38, past the float limit of about 3.4E38.
  const std::pair<const char*, const std::string&> cases[] = {
      {"5/0\r", by_zero},     {"/0\r", by_zero},       {"3E38*10\r", too_large},
      {"+1E39\r", too_large}, {"1E39", too_large},     {"-3E38\r-3E38\r", too_large},
      {"0*5\r/0\r", by_zero}, {"4-1E39\r", too_large},
  };
  for (const auto& [typed, reason] : cases) {
    CalculatorRig f;
    EXPECT_EQ(f.run(typed), Stage::choose_quotation) << typed;
    EXPECT_EQ(f.t.find(reason).first, 10) << typed;
  }
  // 3E38 is large but still fits in a float, so it must be accepted.
  CalculatorRig near_limit;
  EXPECT_EQ(near_limit.run("1E38*3\r"), std::nullopt);
  EXPECT_FLOAT_EQ(near_limit.total.running_total, 3e38f);
}

TEST(Calculator, ResultIsSinglePrecision) {
  CalculatorRig f;
  EXPECT_EQ(f.run("1/3\r"), std::nullopt);
  // Compared exactly, where EXPECT_FLOAT_EQ would let a neighbouring float pass.
  EXPECT_EQ(f.total.running_total, 1.0f / 3.0f);
  EXPECT_EQ(f.t.row(15, 52, 61), " .3333333 ");
  const struct {
    const char* typed;
    const char* result;
  } cases[] = {{".3333333-1\r", "-.6666667 "}, {"2E30/-3\r", "-6.666667E+29 "}, {"1/-7\r", "-.1428571 "}};
  // Results show up to seven significant digits with no zero before the point, so .3333333-1 reads
  // -.6666667.
  for (const auto& c : cases) {
    CalculatorRig g;
    EXPECT_EQ(g.run(c.typed), std::nullopt);
    EXPECT_EQ(g.t.row(15, 52, 51 + static_cast<int>(std::string_view(c.result).size())), c.result) << c.typed;
  }
}

TEST(Calculator, EachOpeningStartsFromAnEmptyEntry) {
  CalculatorRig f;
  // Leftovers from an earlier use must not count: with them ignored, +5 works on 0 and shows 5
  // rather than 47.
  f.total.running_total = 42;
  f.total.first_entry_text = "9";
  EXPECT_EQ(f.run("+5\r"), std::nullopt);
  EXPECT_EQ(f.t.row(15, 52, 54), " 5 ");

  CalculatorRig g;
  // The second ENTER leaves the calculator after its result, and the next run on the same rig
  // opens it again.
  EXPECT_EQ(g.run("12+3\r\r"), Stage::redraw_clock_screen);
  EXPECT_EQ(g.run("4+1\r"), std::nullopt);
  EXPECT_EQ(g.line(), box_row({{16, "4"}, {25, "+"}, {35, " 1"}, {48, "="}, {52, " 5"}}));
}

TEST(Calculator, BoxClearsTheScreenAndLeavesBoxColours) {
  TestPlatform t;
  // Colours that differ from the box's own, so the checks below show that drawing the box changed
  // them.
  t.console.colour(7, 0);
  t.console.print_line("left over");
  draw_dialogue_box(entry_box, t.console);
  EXPECT_EQ(t.find("left over"), std::make_pair(0, 0));
  EXPECT_EQ(t.cell(1, 1).bg, 1);
  EXPECT_EQ(t.console.foreground(), 14);
  EXPECT_EQ(t.console.background(), 4);
}
