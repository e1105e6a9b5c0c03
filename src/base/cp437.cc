// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tovan {

namespace {

// Code page 437's pictures for the bytes 00h..1Fh (00h shows as a blank).
constexpr uint16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Code page 437 for the bytes 80h..FFh.
constexpr uint16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint16_t kDeleteGlyph = 0x2302;  // 7Fh, the "house"

std::string Utf8(uint16_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The bytes 80h..FFh by the code point each stands for, for turning UTF-8
// into code page 437 with a binary search.
using CodeByte = std::pair<uint16_t, unsigned char>;
const std::array<CodeByte, 128>& HighBytesByCode() {
  static const std::array<CodeByte, 128> table = [] {
    std::array<CodeByte, 128> made{};
    for (size_t i = 0; i < made.size(); ++i)
      made[i] = {kHighGlyphs[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(made.begin(), made.end());
    return made;
  }();
  return table;
}

unsigned ByteAt(const char* data, size_t at) { return static_cast<unsigned char>(data[at]); }

// The length of the well-formed UTF-8 sequence at data[at] (whose first
// byte is above 7Fh) within `size`, or 0: no overlong form, no surrogate,
// nothing past U+10FFFF.
size_t SequenceLength(const char* data, size_t at, size_t size) {
  const unsigned lead = ByteAt(data, at);
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (size - at < length) return 0;
  const unsigned second = ByteAt(data, at + 1);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((ByteAt(data, at + i) & 0xC0) != 0x80) return 0;
  return length;
}

uint32_t CodePointAt(const char* data, size_t at, size_t length) {
  uint32_t code = ByteAt(data, at) & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (ByteAt(data, at + i) & 0x3Fu);
  return code;
}

// Whether data[from, size) is well-formed UTF-8.
bool WellFormedUtf8(const char* data, size_t from, size_t size) {
  size_t at = from;
  while (at < size) {
    at += FindByteAbove127(data + at, size - at);
    if (at == size) break;
    const size_t length = SequenceLength(data, at, size);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Counts the lines of a text as it is read, up to a position: a line ends
// at CR, at LF, or at the pair CR LF.
class LineCounter {
 public:
  explicit LineCounter(const char* data) : data_(data) {}
  // The number of the line that the byte at `at` stands on; positions only
  // grow from one call to the next.
  int LineAt(size_t at) {
    for (; counted_ < at; ++counted_) {
      const char c = data_[counted_];
      if (c == '\r' || (c == '\n' && !afterCr_)) ++line_;
      afterCr_ = c == '\r';
    }
    return line_;
  }

 private:
  const char* data_;
  size_t counted_ = 0;
  int line_ = 1;
  bool afterCr_ = false;
};

}  // namespace

size_t FindByteAbove127(const char* data, size_t size) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t at = 0;
  // Eight bytes at a time, four words to a look: a text of ASCII only is
  // passed over at the speed of memory.
  constexpr size_t kBlock = 4 * sizeof(uint64_t);
  while (size - at >= kBlock) {
    uint64_t words[4];
    std::memcpy(words, data + at, sizeof words);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
    at += kBlock;
  }
  while (at < size && ByteAt(data, at) < 0x80) ++at;
  return at;
}

size_t Utf8ToCp437InPlace(char* data, size_t size, std::vector<UnmappedCharacter>& unmapped) {
  const size_t first = FindByteAbove127(data, size);
  if (first == size || !WellFormedUtf8(data, first, size)) return size;
  const std::array<CodeByte, 128>& table = HighBytesByCode();
  // What is written never runs ahead of what is read, and turns no byte
  // into a line end or a line end into another byte: the lines counted in
  // what is written are those of the text read.
  LineCounter lines(data);
  size_t out = first;
  size_t at = first;
  while (at < size) {
    if (ByteAt(data, at) < 0x80) {
      const size_t run = FindByteAbove127(data + at, size - at);
      std::memmove(data + out, data + at, run);
      out += run;
      at += run;
      continue;
    }
    const size_t length = SequenceLength(data, at, size);
    const uint32_t code = CodePointAt(data, at, length);
    auto found = std::lower_bound(table.begin(), table.end(), CodeByte{0, 0},
                                  [code](const CodeByte& entry, const CodeByte&) {
                                    return entry.first < code;
                                  });
    if (found != table.end() && found->first == code) {
      data[out] = static_cast<char>(found->second);
    } else {
      unmapped.push_back({lines.LineAt(out), code});
      data[out] = '?';
    }
    ++out;
    at += length;
  }
  return out;
}

std::string CodePointName(uint32_t codePoint) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (uint32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4)
    digits.insert(digits.begin(), kDigits[rest & 0xF]);
  return "U+" + digits;
}

uint16_t Cp437Glyph(unsigned char ch) {
  if (ch < 0x20) return kLowGlyphs[ch];
  if (ch == 0x7F) return kDeleteGlyph;
  if (ch >= 0x80) return kHighGlyphs[ch - 0x80];
  return ch;
}

std::string GlyphOf(unsigned char ch) {
  if (ch >= 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
  return Utf8(Cp437Glyph(ch));
}

std::string GlyphsOf(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) out += GlyphOf(static_cast<unsigned char>(ch));
  return out;
}

}  // namespace tovan
