// SPDX-License-Identifier: GPL-2.0-or-later
// The stored-message writer. A message is written whole into a draft that
// no tosser looks at (files/files.h, Draft) and put on the disk, then
// published under its numbered name, which fails when the name is taken, so
// a tosser never sees half a message and no existing file is ever
// overwritten; on a taken name the next number is tried. Once named, the
// directory entry is put on the disk too before the writer returns: after a
// power cut a message that the caller goes on to log as sent is there, whole.
#include "netmail/message_writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/date.h"
#include "base/number.h"
#include "files/files.h"
#include "netmail/message_number.h"
#include "os/clock.h"

namespace tovan {

namespace {

constexpr char kSoh = '\x01';
constexpr char kCr = '\r';

void PutWord(MessageHeader& header, int offset, int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  const size_t at = static_cast<size_t>(offset);
  header[at] = static_cast<char>(bits & 0xFF);
  header[at + 1] = static_cast<char>(bits >> 8);
}

// Into a field of NULs: the text trimmed and cut so that one NUL remains.
void PutText(MessageHeader& header, int offset, const Text& text, int maxLength) {
  Text stored = HeaderText(text, maxLength);
  header.replace(static_cast<size_t>(offset), stored.size(), stored);
}

// A message's draft and the directory it is in, as the start of a file name
// spelled as the system spells it: the number scan and the message's name go
// there.
struct MessageDraft {
  Text prefix;
  Draft draft;
};

// Opens the message's draft in the mail directory. A missing directory is
// refused here, as 76. Where the system tells names apart by case, a
// directory that takes the draft under its name as given is spelled so on
// the disk, and matching its name is saved for every message; only a
// directory missing under that name is matched, and the draft made in the
// match. Elsewhere the name is matched first, to learn the spelling the
// system keeps.
MessageDraft OpenMessageDraft(Os& os, const Text& mailDirectory, Where where) {
  if (os.SameEntryName("a", "A")) {
    Text prefix = MessageDirectoryPrefix(os, mailDirectory);
    Draft draft(os, prefix, where);
    return MessageDraft{std::move(prefix), std::move(draft)};
  }
  Text prefix = MessageDirectoryPrefixAsGiven(os, mailDirectory);
  try {
    Draft draft(os, prefix, where);
    return MessageDraft{std::move(prefix), std::move(draft)};
  } catch (const RunError& error) {
    if (error.number() != kPathNotFound) throw;
    Text matched = MessageDirectoryPrefix(os, mailDirectory);
    if (matched == prefix) throw;
    Draft draft(os, matched, where);
    return MessageDraft{std::move(matched), std::move(draft)};
  }
}

}  // namespace

Text HeaderText(const Text& text, int maxLength) { return LeftPart(TrimBlanks(text), maxLength); }

MessageHeader BuildMessageHeader(const StoredMessage& message, const Text& dateTimeText) {
  MessageHeader header(kHeaderSize, '\0');
  PutText(header, kFromNameOffset, message.fromName, kMaxNameLength);
  PutText(header, kToNameOffset, message.toName, kMaxNameLength);
  PutText(header, kSubjectOffset, message.subject, kMaxSubjectLength);
  Text dateTime = LeftPart(dateTimeText, kDateTimeWidth - 1);
  header.replace(kDateTimeOffset, dateTime.size(), dateTime);
  // timesRead, cost, the fill words, replyTo and nextReply stay 0.
  PutWord(header, kDestNodeOffset, message.destination.node);
  PutWord(header, kOrigNodeOffset, message.origin.node);
  PutWord(header, kOrigNetOffset, message.origin.net);
  PutWord(header, kDestNetOffset, message.destination.net);
  PutWord(header, kAttributeOffset, message.attribute);
  return header;
}

Text BuildKludgeText(const StoredMessage& message) {
  const NetAddress& to = message.destination;
  const NetAddress& from = message.origin;
  Text kludges;
  kludges += kSoh;
  kludges += "INTL " + PlainNumberText(to.zone) + ":" + PlainNumberText(to.net) + "/" +
             PlainNumberText(to.node) + " " + PlainNumberText(from.zone) + ":" +
             PlainNumberText(from.net) + "/" + PlainNumberText(from.node);
  kludges += kCr;
  if (to.point != 0) {
    kludges += kSoh;
    kludges += "TOPT " + PlainNumberText(to.point);
    kludges += kCr;
  }
  kludges += kSoh;
  kludges += "FLAGS ";
  kludges += kCr;
  return kludges;
}

void CheckMessageDirectory(Os& os, const Text& mailDirectory) {
  CheckMessageDirectory(os, mailDirectory, mailDirectory);
}

void CheckMessageDirectory(Os& os, const Text& mailDirectory, const Text& shownName) {
  // The writer's own check: a refusal names module FIDO.
  InModule(kFidoModule, [&] { CheckWritableDirectory(os, mailDirectory, shownName); });
}

Text WriteNetmailMessage(Os& os, const Text& mailDirectory, const StoredMessage& message) {
  return WriteNetmailMessage(os, mailDirectory, mailDirectory, message);
}

Text WriteNetmailMessage(Os& os, const Text& mailDirectory, const Text& shownName,
                         const StoredMessage& message) {
  // Failures here are the writer's own: they name module FIDO, the writer's
  // line, and the directory or message file being worked on.
  return InModule(kFidoModule, [&] {
    return InDirectory(shownName, [&] {
      // Two readings of the clock, the date first.
      Text dateTimeText = FormatMoment(CurrentMoment(os), "dd mmm yy");
      dateTimeText += "  " + ClockText(os);
      dateTimeText += '\0';
      const std::string bytes =
          BuildMessageHeader(message, dateTimeText) + BuildKludgeText(message) + message.text;

      // A missing directory is refused here, as 76, before anything is numbered.
      MessageDraft opened = OpenMessageDraft(os, mailDirectory, Where::current());
      const Text& prefix = opened.prefix;
      Draft& temporary = opened.draft;
      temporary.WriteAllAndSync(bytes, Where::current());

      // The scan is made afresh for every message. Between it and the link
      // another program may take the number; the link then fails and the next
      // number is tried, so nothing it wrote is touched.
      int32_t number = NextMessageNumber(os, prefix);
      for (;;) {
        Text path = prefix + PlainNumberText(number) + "." + MessageExtension(os);
        // A refusal from here names the message file.
        if (InFile(path, [&] { return temporary.Publish(path, Where::current()); })) return path;
        if (number == std::numeric_limits<int32_t>::max()) Fail(kOverflow);
        ++number;
      }
    });
  });
}

std::vector<LeftoverDraft> RemoveLeftoverDrafts(Os& os, const Text& mailDirectory, bool dryRun) {
  const Text prefix = MessageDirectoryPrefix(os, mailDirectory);
  std::vector<Text> names;
  {
    std::unique_ptr<DirectoryListing> listing = os.ListDirectory(prefix);
    DirEntry entry;
    while (listing->Next(entry))
      if (entry.regular && IsHiddenDraftName(entry.name)) names.emplace_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  const DateSerial now = CurrentMoment(os);
  std::vector<LeftoverDraft> drafts;
  for (const Text& name : names) {
    LeftoverDraft draft{prefix + name};
    const std::optional<FileStamp> stamp = os.StampOf(draft.path);
    if (!stamp || (now - MomentOf(stamp->modified)) * 86400 <= kLeftoverDraftAge)
      continue;
    if (dryRun) {
      draft.fate = LeftoverDraft::Fate::kWouldBeRemoved;
    } else {
      try {
        os.Remove(draft.path, Where::current());
      } catch (const RunError& error) {
        if (error.number() == kFileNotFound) continue;
        draft.fate = LeftoverDraft::Fate::kNotRemoved;
      }
    }
    drafts.push_back(std::move(draft));
  }
  return drafts;
}

}  // namespace tovan
