// The node-list lookup over an arbitrary node list and a BBS number cut as
// the league report gives it (three columns, trimmed). The first line whose
// first word is the number gives the two lines after it, trimmed of blanks
// and tabs; a match on the last or next-to-last line is error 62 and the only
// way it fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/league_files.h"
#include "files/files.h"
#include "fuzz_support.h"

TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FileChannels files(TestSystemOs());  // this input's channels
  const size_t numberBytes = size < 3 ? size : 3;
  const Text bbsNumber =
      TrimBlanksAndTabs(Text(reinterpret_cast<const char*>(data), numberBytes));
  FuzzDir::Get().Write("XXnodes.dat", data + numberBytes, size - numberBytes);

  std::optional<NodeEntry> entry;
  int error = RunErrorOf([&] { entry = FindNodeEntry(files, "XX", bbsNumber); });
  files.CloseAllFiles();  // as the top of the run does after an error

  const std::vector<Text> lines = AllLines(files, "XXnodes.dat");
  size_t match = 0;
  while (match < lines.size() && FirstWordOf(lines[match]) != bbsNumber) ++match;
  if (match == lines.size()) {
    FuzzCheck(error == 0 && !entry, "a number no line holds was found");
  } else if (match + 2 >= lines.size()) {
    FuzzCheck(error == kInputPastEndOfFile,
              "a match on the last or next-to-last line is not error 62");
  } else {
    FuzzCheck(error == 0 && entry, "the first matching line was not found");
    FuzzCheck(entry->nameLine == TrimBlanksAndTabs(lines[match + 1]) &&
                  entry->addressLine == TrimBlanksAndTabs(lines[match + 2]),
              "the entry is not the two lines after the first match");
  }
  const Text word = FirstWordOf(Text(reinterpret_cast<const char*>(data), size));
  FuzzCheck(word.find_first_of(" \t") == Text::npos, "a first word holds a blank or a tab");
  CheckNoChannelOpen(files, "FindNodeEntry");
  return 0;
}
