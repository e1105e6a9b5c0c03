// SPDX-License-Identifier: GPL-2.0-or-later
// Email.dat and HOLD.dat: one line against a name or an address, and the
// file-reading lookups over an arbitrary file. None of them ever fails on a
// file that is there: a line that cannot be cut into its fields is passed
// over. A match cuts the line exactly at its first two "|".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "audit/recon_message.h"
#include "files/files.h"
#include "fuzz_support.h"
#include "netmail/address.h"

namespace {

using tovan::FuzzCheck;
using tovan::Text;

// One Email.dat line checked against the plain reading of the format.
std::optional<tovan::AddressOverride> CheckAddressLine(const Text& line, const Text& matchName) {
  using namespace tovan;
  std::optional<AddressOverride> found;
  FuzzCheck(RunErrorOf([&] { found = MatchAddressLine(line, matchName); }) == 0,
            "an Email.dat line stopped the run");
  size_t first = line.find('|');
  size_t second = first == Text::npos ? Text::npos : line.find('|', first + 1);
  bool expected = !(line.size() > 0 && line[0] == ';') && second != Text::npos &&
                  TrimBlanksAndTabs(line.substr(0, first)) == TrimBlanksAndTabs(matchName);
  FuzzCheck(found.has_value() == expected, "an Email.dat line matched against the format's rule");
  if (found) {
    FuzzCheck(found->toName == TrimBlanksAndTabs(line.substr(first + 1, second - first - 1)),
              "the recipient's name is not field 2 trimmed");
    FuzzCheck(found->recipientAddress == TrimBlanksAndTabs(line.substr(second + 1)),
              "the address is not everything after the second bar, trimmed");
  }
  return found;
}

}  // namespace

TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  FaultOs os(TestSystemOs());  // no fault: it counts the files left open
  FuzzedDataProvider input(data, size);
  const Text matchName = input.ConsumeRandomLengthString(40);
  const Text address = input.ConsumeRandomLengthString(30);
  const std::string file = input.ConsumeRemainingBytesAsString();
  FuzzDir& dir = FuzzDir::Get();
  dir.Write("Email.dat", file);
  dir.Write("HOLD.dat", file);

  const std::vector<Text> lines = AllLines(os, "Email.dat");
  std::optional<AddressOverride> first;
  bool held = false;
  for (const Text& line : lines) {
    std::optional<AddressOverride> found = CheckAddressLine(line, matchName);
    if (found && !first) first = found;
    bool hold = MatchHoldLine(line, address);
    // Two addresses by their parts, anything else by its trimmed text.
    const std::optional<NetAddress> a = ParseNetAddress(line), b = ParseNetAddress(address);
    const bool same = a && b ? a->zone == b->zone && a->net == b->net && a->node == b->node &&
                                   a->point == b->point
                             : !a && !b && TrimBlanksAndTabs(line) == TrimBlanksAndTabs(address);
    FuzzCheck(hold == (!(line.size() > 0 && line[0] == ';') && same),
              "a HOLD.dat line matched against the format's rule");
    held = held || hold;
  }

  RecipientFiles files(os);
  std::optional<AddressOverride> found;
  FuzzCheck(RunErrorOf([&] { found = files.FindAddressOverride(matchName); }) == 0,
            "reading Email.dat stopped the run");
  FuzzCheck(found.has_value() == first.has_value(),
            "Email.dat: the lookup and its lines disagree");
  if (found) {
    FuzzCheck(found->toName == first->toName && found->recipientAddress == first->recipientAddress,
              "Email.dat: the lookup did not take the first matching line");
  }
  bool onHold = false;
  FuzzCheck(RunErrorOf([&] { onHold = files.IsOnHoldList(address); }) == 0,
            "reading HOLD.dat stopped the run");
  FuzzCheck(onHold == held, "HOLD.dat: the lookup and its lines disagree");
  CheckNoFileOpen(os, "the Email.dat and HOLD.dat lookups");
  return 0;
}
