// The code page 437 pictures: the glyph each byte shows as, and that none of
// them is a control a terminal would act on.
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace tovan {
namespace {

TEST(Cp437Test, Glyphs) {
  struct Case {
    unsigned char ch;
    const char* glyph;
  } cases[] = {
      {'A', "A"},          {' ', " "},          {0x00, " "},
      {0x1B, "\u2190"},    // ESC shows as its arrow
      {0x07, "\u2022"},    // BEL as the bullet
      {0x0A, "\u25D9"},    {0x0D, "\u266A"},    {0x7F, "\u2302"},
      {0x9B, "\u00A2"},    // CSI as the cent sign, not U+009B
      {0xC4, "\u2500"},    {0xB3, "\u2502"},    {0x84, "\u00E4"},
      {0xE1, "\u00DF"},    {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOf(c.ch), c.glyph) << int(c.ch);
  EXPECT_EQ(GlyphsOf("a\x1b[2J"), "a\u2190[2J");
}

// The code point of a glyph's UTF-8 (one to three bytes).
unsigned CodePointOf(const std::string& g) {
  auto byte = [&g](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(g[i])); };
  const unsigned lead = byte(0);
  if (g.size() == 1) return lead;
  if (g.size() == 2) return ((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
  return ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
}

// Every glyph is one code point of well-formed UTF-8, and none is a C0 or C1
// control or DEL.
TEST(Cp437Test, EveryGlyphIsPrintable) {
  for (int ch = 0; ch < 256; ++ch) {
    std::string g = GlyphOf(static_cast<unsigned char>(ch));
    ASSERT_FALSE(g.empty());
    unsigned lead = static_cast<unsigned char>(g[0]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    ASSERT_EQ(g.size(), length) << ch;
    unsigned code = CodePointOf(g);
    EXPECT_TRUE(code >= 0x20 && !(code >= 0x7F && code <= 0x9F)) << ch << " -> " << code;
  }
}

TEST(Cp437Test, CodePointsMatchTheUtf8) {
  // The Windows console takes the code point, a terminal the UTF-8: the same
  // picture either way.
  for (int ch = 0; ch < 256; ++ch) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    EXPECT_EQ(Cp437Glyph(byte), CodePointOf(GlyphOf(byte))) << ch;
  }
}

}  // namespace
}  // namespace tovan
