// SPDX-License-Identifier: GPL-2.0-or-later
// The node-list lookup over an arbitrary node list and a BBS number cut as
// the league report gives it (three columns, trimmed). Of the lines whose
// first word is the number, the first whose address line (the second line
// after it) is a zone:net/node address gives the two lines after it, trimmed
// of blanks and tabs; when none has one, the first of them does; a line with
// the number reached on the last or next-to-last line ends the scan, and is
// error 62 (the only way the lookup fails) when it is the first such line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audit/league_files.h"
#include "files/files.h"
#include "fuzz_support.h"
#include "netmail/address.h"

TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FaultOs os(TestSystemOs());  // no fault: it counts the files left open
  const size_t numberBytes = size < 3 ? size : 3;
  const Text bbsNumber =
      TrimBlanksAndTabs(Text(reinterpret_cast<const char*>(data), numberBytes));
  FuzzDir::Get().Write("XXnodes.dat", data + numberBytes, size - numberBytes);

  std::optional<NodeEntry> entry;
  int error = RunErrorOf([&] { entry = FindNodeEntry(os, "XX", bbsNumber); });
  CheckNoFileOpen(os, "FindNodeEntry");

  const std::vector<Text> lines = AllLines(os, "XXnodes.dat");
  // The lookup as a plain model over every line of the list.
  bool cutOff = false;
  std::optional<size_t> found, first;
  for (size_t i = 0; i < lines.size() && !found && !cutOff; ++i) {
    if (FirstWordOf(lines[i]) != bbsNumber) continue;
    if (i + 2 >= lines.size()) {
      cutOff = true;
    } else if (ParseNetAddress(TrimBlanksAndTabs(lines[i + 2]))) {
      found = i;
    } else if (!first) {
      first = i;
    }
  }
  if (!found) found = first;
  if (cutOff && !first) {
    FuzzCheck(error == kInputPastEndOfFile,
              "a match on the last or next-to-last line is not error 62");
  } else if (!found) {
    FuzzCheck(error == 0 && !entry, "a number no line holds was found");
  } else {
    FuzzCheck(error == 0 && entry, "the entry was not found");
    FuzzCheck(entry->nameLine == TrimBlanksAndTabs(lines[*found + 1]) &&
                  entry->addressLine == TrimBlanksAndTabs(lines[*found + 2]),
              "the entry is not the two lines after the line that gives it");
    FuzzCheck(entry->lineNumber == static_cast<int>(*found) + 1,
              "the entry does not carry its own line's number");
  }
  const Text word = FirstWordOf(Text(reinterpret_cast<const char*>(data), size));
  FuzzCheck(word.find_first_of(" \t") == Text::npos, "a first word holds a blank or a tab");
  return 0;
}
