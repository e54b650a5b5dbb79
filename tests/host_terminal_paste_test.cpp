// A paste, as the terminal's decoded keys bring it, becomes one key of what its lines type, their ends
// kept apart from the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "host/terminal/paste.h"
#include "platform/keyboard.h"

namespace {

// The keys handed on for the keys decoded, in order.
std::vector<std::string> handed_on(PasteGatherer& gatherer, const std::vector<std::string>& decoded) {
  std::vector<std::string> out;
  for (const std::string& key : decoded) {
    // take is called once for each decoded key, in order. An empty result means there is nothing
    // to hand on: the key was held for the paste or dropped.
    std::string key_out = gatherer.take(key);
    if (!key_out.empty()) out.push_back(key_out);
  }
  return out;
}

TEST(PasteGatherer, APasteIsOneKeyOfWhatItsLinesType) {
  using keys::paste;
  struct Case {
    const char* what;
    std::vector<std::string> decoded;
    std::vector<std::string> handed_on;
  };
  // An unstorable character leaves a 0 in its place, while other leaves nothing, so the case with
  // both expects a single 0. That string is built with its length because a NUL would end it
  // early.
  const Case cases[] = {
      {"keys outside a paste pass", {"a", keys::enter, keys::up}, {"a", keys::enter, keys::up}},
      {"one line", {paste_start, "L", "i", "n", "e", paste_end}, {paste("Line")}},
      {"three lines, their ends apart, no ENTER",
       {paste_start, "a", " ", "b", keys::enter, "5", keys::enter, "x", paste_end},
       {paste("a b\r5\rx")}},
      {"an empty first line", {paste_start, keys::enter, "x", paste_end}, {paste("\rx")}},
      {"line ends at the end are dropped", {paste_start, "x", keys::enter, keys::enter, paste_end}, {paste("x")}},
      {"line ends alone type nothing", {paste_start, keys::enter, keys::enter, paste_end}, {}},
      {"control keys and sequences in a paste are dropped",
       {paste_start, "a", keys::backspace, keys::escape, keys::up, "\t", "b", paste_end},
       {paste("ab")}},
      {"a character outside code page 437 is held as 0",
       {paste_start, "a", keys::unstorable, keys::other, "b", paste_end},
       {paste(std::string("a\0b", 3))}},
      {"code page 437 beyond ASCII", {paste_start, "\x82", paste_end}, {paste("\x82")}},
      {"keys after the paste pass again",
       {paste_start, "a", paste_end, "q", keys::enter},
       {paste("a"), "q", keys::enter}},
      {"an end mark with no paste is dropped", {paste_end, "q"}, {"q"}},
      {"a second start mark begins afresh", {paste_start, "a", keys::enter, paste_start, "b", paste_end}, {paste("b")}},
  };
  for (const Case& c : cases) {
    // A new gatherer for each case, since it remembers an open paste from one take to the next.
    PasteGatherer gatherer;
    EXPECT_EQ(handed_on(gatherer, c.decoded), c.handed_on) << c.what;
  }
}

// Each line is cut to more than any field takes, and a paste to more lines than any entry takes.
TEST(PasteGatherer, ALongPasteIsCutToMoreThanAnyFieldTakes) {
  PasteGatherer gatherer;
  std::vector<std::string> decoded{paste_start};
  for (int line = 0; line < 3000; ++line) {
    // The first line has 10000 characters and the others one each, so the cut within a line and
    // the cut in the number of lines are tested apart.
    for (int i = 0; i < (line == 0 ? 10000 : 1); ++i) decoded.emplace_back("x");
    decoded.push_back(keys::enter);
  }
  decoded.push_back(paste_end);
  const std::vector<std::string> out = handed_on(gatherer, decoded);
  ASSERT_EQ(out.size(), 1u);
  // A view into out[0], so out has to stay unchanged while the text is read.
  const std::string_view text = keys::pasted_text(out[0]);
  // The position of the first line end is the length kept of the first line.
  const std::size_t first_end = text.find(keys::paste_line_end);
  EXPECT_GE(first_end, 255u);
  EXPECT_LT(first_end, 1000u);
  // Line ends stand only between lines, so there is one line more than there are ends.
  const auto lines = std::count(text.begin(), text.end(), keys::paste_line_end) + 1;
  EXPECT_GE(lines, 100);
  // Fewer lines than were pasted, which proves that the cut took place.
  EXPECT_LT(lines, 3000);
}

}  // namespace
