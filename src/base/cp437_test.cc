// SPDX-License-Identifier: GPL-2.0-or-later
// The code page 437 pictures: the glyph each byte shows as, and that none of
// them is a control a terminal would act on.
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// What a league text file becomes: UTF-8 turned into code page 437, and
// anything else left byte for byte.
TEST(Cp437Test, Utf8TurnedIntoCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    std::string read;
    std::vector<std::pair<int, uint32_t>> unmapped;
  } cases[] = {
      {"umlaut and sharp s", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\x81\xE1" "e", {}},
      {"acute", "Caf\xC3\xA9 Central", "Caf\x82 Central", {}},
      {"no code page 437 form", "a\r\nb\nc\rd \xE2\x80\x94 \xE2\x82\xAC\r\n", "a\r\nb\nc\rd ? ?\r\n",
       {{4, 0x2014}, {4, 0x20AC}}},
      {"past the basic plane", "x\r\n\xF0\x9F\x98\x80", "x\r\n?", {{2, 0x1F600}}},
      {"no-break space and box", "\xC2\xA0\xE2\x95\x94", "\xFF\xC9", {}},
      {"code page 437 as written", "Caf\x82 \xC9\xCD", "Caf\x82 \xC9\xCD", {}},
      {"one bad sequence at the end", "Caf\xC3\xA9 \xC3", "Caf\xC3\xA9 \xC3", {}},
      {"overlong", "\xC0\xAF \xC3\xA9", "\xC0\xAF \xC3\xA9", {}},
      {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80", {}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80", {}},
      {"ASCII only", "plain text, thirty-two bytes and more of it\r\n",
       "plain text, thirty-two bytes and more of it\r\n", {}},
      {"empty", "", "", {}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.text;
    std::vector<UnmappedCharacter> unmapped;
    bytes.resize(Utf8ToCp437InPlace(bytes.data(), bytes.size(), unmapped));
    EXPECT_EQ(bytes, c.read) << c.name;
    std::vector<std::pair<int, uint32_t>> got;
    got.reserve(unmapped.size());
    for (const UnmappedCharacter& u : unmapped) got.emplace_back(u.lineNumber, u.codePoint);
    EXPECT_EQ(got, c.unmapped) << c.name;
  }
}

// Every upper byte of code page 437, written as UTF-8, comes back as itself.
TEST(Cp437Test, EveryUpperByteComesBack) {
  std::string utf8, bytes;
  for (int ch = 0x80; ch < 0x100; ++ch) {
    utf8 += GlyphOf(static_cast<unsigned char>(ch));
    bytes += static_cast<char>(ch);
  }
  std::vector<UnmappedCharacter> unmapped;
  utf8.resize(Utf8ToCp437InPlace(utf8.data(), utf8.size(), unmapped));
  EXPECT_EQ(utf8, bytes);
  EXPECT_TRUE(unmapped.empty());
}

TEST(Cp437Test, FindsTheFirstByteAbove127AndNamesCodePoints) {
  std::string text(100, 'a');
  EXPECT_EQ(FindByteAbove127(text.data(), text.size()), 100u);
  for (size_t at : {0u, 7u, 31u, 32u, 63u, 99u}) {
    std::string marked = text;
    marked[at] = '\x80';
    EXPECT_EQ(FindByteAbove127(marked.data(), marked.size()), at);
  }
  EXPECT_EQ(CodePointName(0x2014), "U+2014");
  EXPECT_EQ(CodePointName(0xE9), "U+00E9");
  EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

}  // namespace
}  // namespace tovan
