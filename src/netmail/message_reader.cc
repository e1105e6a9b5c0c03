// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the program's own messages of a day. The mail directory may hold
// many thousands of messages, so each one costs a look at its stamp; only a
// file modified that day and long enough to be one of ours is opened, and
// only its header is read unless the header's date and sender are the ones
// sought.
#include "netmail/message_reader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "files/files.h"
#include "netmail/address.h"
#include "netmail/message_number.h"
#include "netmail/message_writer.h"

namespace tovan {

namespace {

constexpr char kSoh = '\x01';
constexpr char kCr = '\r';
constexpr size_t kDateLength = 9;  // "dd mmm yy"
// The least a message of ours holds beyond its header and its signature
// line: the shortest INTL line ("INTL 0:0/0 0:0/0") and the FLAGS line, each
// SOH ... CR.
constexpr int64_t kLeastControlLines = 18 + 8;
// The most of a message read after its header: the signature stands right
// after the control lines, and a text this long is no reminder of ours.
constexpr size_t kMostTextRead = 65536;

// A header's text field up to its first NUL.
Text FieldText(const std::string& header, int offset, int width) {
  Text field = header.substr(static_cast<size_t>(offset), static_cast<size_t>(width));
  return field.substr(0, field.find('\0'));
}

int16_t HeaderWord(const std::string& header, int offset) {
  const size_t at = static_cast<size_t>(offset);
  const unsigned bits = static_cast<unsigned>(static_cast<unsigned char>(header[at])) |
                        static_cast<unsigned>(static_cast<unsigned char>(header[at + 1])) << 8;
  return static_cast<int16_t>(bits);
}

// Whether one of the text's lines (ended by CR, LF or both) is the
// signature line, blanks around either aside.
bool HoldsLine(const std::string& text, size_t from, const Text& sought) {
  while (from < text.size()) {
    size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) end = text.size();
    if (TrimBlanks(text.substr(from, end - from)) == sought) return true;
    from = end + 1;
  }
  return false;
}

// The destination and subject of a message whose header date and sender
// are the ones sought and whose text holds the signature line; nothing for
// any other.
std::optional<FoundMessage> ReadIfSigned(Os& os, const std::string& path,
                                         const Text& dateText, const Text& fromName,
                                         const Text& signatureLine) {
  std::string bytes(kHeaderSize, '\0');
  try {
    FileHandle file(os, path, OsOpenMode::kRead);
    if (file.ReadAt(0, bytes.data(), kHeaderSize) < static_cast<size_t>(kHeaderSize) ||
        bytes.compare(kDateTimeOffset, kDateLength, dateText) != 0 ||
        FieldText(bytes, kFromNameOffset, kNameWidth) != fromName)
      return std::nullopt;
    bytes.resize(kHeaderSize + kMostTextRead);
    bytes.resize(kHeaderSize + file.ReadAt(kHeaderSize, bytes.data() + kHeaderSize, kMostTextRead));
  } catch (const RunError&) {
    // Gone or unreadable since the listing: not a message to go by.
    return std::nullopt;
  }

  FoundMessage message;
  message.destination.net = HeaderWord(bytes, kDestNetOffset);
  message.destination.node = HeaderWord(bytes, kDestNodeOffset);
  message.subject = FieldText(bytes, kSubjectOffset, kSubjectWidth);
  bool zoneFound = false;
  // The control lines, each SOH ... CR, then the text.
  size_t at = kHeaderSize;
  while (at < bytes.size() && bytes[at] == kSoh) {
    size_t end = bytes.find(kCr, at);
    if (end == std::string::npos) end = bytes.size();
    const Text line = bytes.substr(at + 1, end - at - 1);
    if (line.starts_with("INTL ")) {
      // INTL <destination> <origin>: the destination's zone.
      if (std::optional<NetAddress> to = ParseNetAddress(FirstWord(TrimBlanks(line.substr(5))))) {
        message.destination.zone = to->zone;
        zoneFound = true;
      }
    } else if (line.starts_with("TOPT ")) {
      if (std::optional<int16_t> point = AddressPart(std::string_view(line).substr(5)))
        message.destination.point = *point;
    }
    at = end + 1;
  }
  if (!zoneFound || !HoldsLine(bytes, at, signatureLine)) return std::nullopt;
  return message;
}

}  // namespace

std::vector<FoundMessage> FindMessagesOfDay(Os& os, const Text& mailDirectory,
                                            const MessageSignature& signature) {
  const CalendarDay& day = signature.day;
  const Text dateText = FormatMoment(DaySerial(day), "dd mmm yy");
  const Text fromName = HeaderText(signature.fromName, kMaxNameLength);
  const Text signatureLine = TrimBlanks(signature.signatureLine);
  const Text prefix = MessageDirectoryPrefix(os, mailDirectory);
  // A file too short to be a message of ours is not opened: in a directory
  // of a tosser's small messages that saves an open of nearly every one.
  const int64_t leastSize =
      kHeaderSize + kLeastControlLines + static_cast<int64_t>(signatureLine.size());

  std::vector<FoundMessage> found;
  std::unique_ptr<DirectoryListing> listing = os.ListDirectory(prefix);
  DirEntry entry;
  while (listing->Next(entry)) {
    if (!entry.regular || entry.hidden || !HasMessageExtension(os, entry.name)) continue;
    std::string path = prefix;
    path += entry.name;
    std::optional<FileStamp> stamp = os.StampOf(path);
    if (!stamp || stamp->size < leastSize || stamp->modified.year != day.year ||
        stamp->modified.month != day.month || stamp->modified.day != day.day)
      continue;
    if (std::optional<FoundMessage> message =
            ReadIfSigned(os, path, dateText, fromName, signatureLine)) {
      message->fileName.assign(entry.name);
      found.push_back(std::move(*message));
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const FoundMessage& a, const FoundMessage& b) {
    return MessageNumberOf(a.fileName) < MessageNumberOf(b.fileName);
  });
  return found;
}

}  // namespace tovan
