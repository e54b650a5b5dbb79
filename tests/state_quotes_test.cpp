/*
 * Checks the quotation table pair by pair: entry 0 is blank, then a quotation at an odd index is
 * followed by its author line at the next even one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "state/tables.h"

namespace {

bool printable_ascii(std::string_view line) {
  for (unsigned char c : line)
    if (c < 32 || c > 126) return false;
  return true;
}

}  // namespace

TEST(QuoteTable, HoldsPairsOfQuotationAndAuthorThatFitTheBox) {
  ASSERT_EQ(quotes.size(), 363u);
  EXPECT_TRUE(quotes[0].empty());

  std::set<std::string_view> seen;
  for (int i = 1; i < quote_lines; i += 2) {
    std::string_view text = quotes[i];
    std::string_view author = quotes[i + 1];
    SCOPED_TRACE("pair at index " + std::to_string(i) + ": " + std::string(text));

    EXPECT_GE(text.size(), 6u);
    EXPECT_LE(text.size(), 70u);
    EXPECT_TRUE(printable_ascii(text));
    EXPECT_TRUE(seen.insert(text).second) << "duplicate quotation";

    EXPECT_LE(author.size(), 52u);
    EXPECT_TRUE(printable_ascii(author));
    ASSERT_FALSE(author.empty());
    EXPECT_EQ(author.back(), ')');
    std::size_t open = author.rfind('(');
    ASSERT_NE(open, std::string_view::npos);
    EXPECT_GT(author.size() - open, 2u) << "empty name in parentheses";
    // The author line may begin with the end of the quotation; an opening bracket at position 0
    // means it holds the name alone.
    if (open > 0) {
      // The end of a quotation is kept apart from the name by blanks.
      EXPECT_EQ(author[open - 1], ' ');
      EXPECT_NE(author[0], ' ');
    }
  }
  // One blank entry and 181 pairs make 363.
  EXPECT_EQ(seen.size(), 181u);
}
