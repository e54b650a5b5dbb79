/*
 * Checks the mapping between code page 437 and Unicode in both directions. The two are not plain
 * inverses: codes below 32 print as glyphs, yet a typed control character has to come back as its
 * own code.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace {

TEST(Cp437, GlyphsTheProgramPrints) {
  struct Case {
    unsigned char code;
    char32_t glyph;
  } cases[] = {
      {205, 0x2550}, {175, 0x00BB}, {224, 0x03B1}, {0, U' '},     {1, 0x263A},   {27, 0x2190},
      {127, 0x2302}, {176, 0x2591}, {219, 0x2588}, {128, 0x00C7}, {255, 0x00A0}, {'A', U'A'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, EveryCodeHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  // Code 0 is left out because it prints as a blank, as 32 does. For the others, insert reports
  // false as soon as a glyph turns up twice.
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = cp437_to_unicode(static_cast<unsigned char>(code));
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " shares its glyph";
    // Control codes come back as themselves when typed as control characters.
    if (code >= 32) {
      EXPECT_EQ(unicode_to_cp437(glyph), code) << "code " << code;
    }
  }
  for (int code = 0; code < 128; ++code) EXPECT_EQ(unicode_to_cp437(static_cast<char32_t>(code)), code);
  // The glyph of code 1 leads back to 1 as well, so two characters share that code.
  EXPECT_EQ(unicode_to_cp437(0x263A), 1);
}

TEST(Cp437, CharactersOutsideTheCodePage) {
  for (char32_t ch : {char32_t{0x20AC}, char32_t{0x00C0}, char32_t{0x4E2D}, char32_t{0x1F600}}) {
    EXPECT_EQ(unicode_to_cp437(ch), -1) << std::hex << static_cast<unsigned>(ch);
  }
  EXPECT_EQ(unicode_to_cp437(0x03B2), 225) << "beta typed for sharp s";
}

}  // namespace
