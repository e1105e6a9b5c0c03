// SPDX-License-Identifier: GPL-2.0-or-later
// ReadLine, and the reading in place, over arbitrary bytes, checked line by
// line against the reading rules written out plainly below; and the append
// position of the same file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "files/files.h"
#include "fuzz_support.h"

namespace tovan {
namespace {

constexpr char kCr = '\x0D', kLf = '\x0A', kNul = '\x00', kCtrlZ = '\x1A';

// The lines of a text file and the offset after each, byte by byte: a
// UTF-8 byte-order mark at the very start is skipped; a CR ends a line and
// takes a LF right after it along; a LF ends a line; NULs are dropped; the
// first Ctrl-Z is the end of the file.
struct ModelLine {
  std::string text;
  size_t endOffset;
};
std::vector<ModelLine> ModelLines(const std::string& bytes) {
  size_t end = bytes.find(kCtrlZ);
  if (end == std::string::npos) end = bytes.size();
  std::vector<ModelLine> lines;
  size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < end) {
    std::string line;
    while (at < end) {
      char c = bytes[at++];
      if (c == kCr) {
        if (at < end && bytes[at] == kLf) ++at;
        break;
      }
      if (c == kLf) break;
      if (c != kNul) line += c;
    }
    lines.push_back({line, at});
  }
  return lines;
}

// The append position: after the last byte, or on the first Ctrl-Z among
// the last 128 bytes; 1-based.
int32_t ModelAppendPosition(const std::string& bytes) {
  size_t start = bytes.size() > 128 ? bytes.size() - 128 : 0;
  size_t at = bytes.find(kCtrlZ, start);
  return static_cast<int32_t>((at == std::string::npos ? bytes.size() : at) + 1);
}

}  // namespace
}  // namespace tovan

TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FaultOs os(TestSystemOs());  // no fault: it counts the files left open
  if (size == 0) return 0;
  // The first byte steers: from F0h up, the rest of the input is put up to
  // 15 bytes before the 64 KiB mark where the reader fetches its next
  // chunk, behind a run of "a" (which joins the first line). Such a run is
  // slow to read under the sanitizers, so only a few first bytes ask for it.
  std::string bytes;
  if (data[0] >= 0xF0) bytes.assign(65536 - (data[0] & 0x0F), 'a');
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  FuzzDir& dir = FuzzDir::Get();
  dir.Write("lines.txt", bytes);
  const std::string name = dir.File("lines.txt");

  const std::vector<ModelLine> expected = ModelLines(bytes);
  {
    ReadingFile file(os, name);
    size_t count = 0;
    while (!file.AtEndOfFile()) {
      FuzzCheck(count < expected.size(), "AtEndOfFile false after the last line");
      Text line = file.ReadLine();
      FuzzCheck(line == expected[count].text, "ReadLine gave another line than the rules");
      FuzzCheck(file.NextBytePosition() == static_cast<int32_t>(expected[count].endOffset + 1),
                "NextBytePosition after a line is not the byte after it");
      ++count;
    }
    FuzzCheck(count == expected.size(), "AtEndOfFile true before the last line");
    FuzzCheck(RunErrorOf([&] { file.ReadLine(); }) == kInputPastEndOfFile,
              "ReadLine at the end is not error 62");
    FuzzCheck(file.AtEndOfFile(), "the end is not kept after error 62");
  }

  // The same lines read in place, as the searches of the league's files
  // read them.
  {
    ReadingFile file(os, name);
    std::string_view view;
    size_t inPlace = 0;
    while (file.ReadNextLineInPlace(view)) {
      FuzzCheck(inPlace < expected.size() && view == expected[inPlace].text,
                "a line read in place is not the line of the rules");
      ++inPlace;
    }
    FuzzCheck(inPlace == expected.size(), "reading in place ended before the last line");
  }

  // Read in code page 437, as the league's text files are: the text (after
  // a byte-order mark, before a Ctrl-Z) turned from UTF-8 when it is that,
  // then the same rules; both ways of reading give those lines.
  {
    std::string text = bytes;
    const size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    size_t end = text.find(kCtrlZ, start);
    if (end == std::string::npos) end = text.size();
    std::vector<UnmappedCharacter> unmapped;
    const size_t kept = Utf8ToCp437InPlace(text.data() + start, end - start, unmapped);
    if (start + kept != end) text.resize(start + kept);
    const std::vector<ModelLine> coded = ModelLines(text);
    for (bool inPlace : {true, false}) {
      ReadingFile file(os, name, TextCoding::kCodePage437);
      std::string_view view;
      Text line;
      size_t count = 0;
      while (inPlace ? file.ReadNextLineInPlace(view) : file.ReadNextLine(line)) {
        FuzzCheck(count < coded.size() &&
                      (inPlace ? std::string(view) : line) == coded[count].text,
                  "a line read in code page 437 is not the line of the rules");
        ++count;
      }
      FuzzCheck(count == coded.size(), "reading in code page 437 ended before the last line");
      FuzzCheck(file.Unmapped().size() == unmapped.size(),
                "the characters sent as \"?\" are not those of the text");
    }
  }

  FuzzCheck(AppendingFile(os, name).NextBytePosition() == ModelAppendPosition(bytes),
            "the append position is not the end or the first Ctrl-Z of the last 128 bytes");
  CheckNoFileOpen(os, "ReadLine");
  return 0;
}
