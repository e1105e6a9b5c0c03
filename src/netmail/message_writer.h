// SPDX-License-Identifier: GPL-2.0-or-later
// Writes one netmail message as a stored message (the FTS-0001 *.MSG
// layout, doc/stored_message.md): the 190-byte header, the INTL, TOPT and
// FLAGS control lines, then the caller's text. A message appears in the
// directory whole or not at all, no existing file is ever overwritten, and a
// message is on the disk, name and bytes, once the writer has returned.
#ifndef TOVAN_NETMAIL_MESSAGE_WRITER_H_
#define TOVAN_NETMAIL_MESSAGE_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text.h"
#include "netmail/address.h"
#include "os/os.h"

namespace tovan {

// The header layout (doc/stored_message.md). 16-bit words are little-endian;
// text fields are NUL-filled and always keep at least one NUL.
constexpr int kHeaderSize = 190;
constexpr int kFromNameOffset = 0;
constexpr int kToNameOffset = 36;
constexpr int kSubjectOffset = 72;
constexpr int kDateTimeOffset = 144;
constexpr int kTimesReadOffset = 164;
constexpr int kDestNodeOffset = 166;
constexpr int kOrigNodeOffset = 168;
constexpr int kCostOffset = 170;
constexpr int kOrigNetOffset = 172;
constexpr int kDestNetOffset = 174;
constexpr int kFillOffset = 176;  // four words, always 0: no zones or points here
constexpr int kReplyToOffset = 184;
constexpr int kAttributeOffset = 186;
constexpr int kNextReplyOffset = 188;
constexpr int kNameWidth = 36;
constexpr int kSubjectWidth = 72;
constexpr int kDateTimeWidth = 20;
// The longest texts stored: each field's width less its closing NUL.
constexpr int kMaxNameLength = kNameWidth - 1;
constexpr int kMaxSubjectLength = kSubjectWidth - 1;

// The header of a stored message, kHeaderSize bytes.
using MessageHeader = std::string;

// One message as the audit composes it for the writer.
struct StoredMessage {
  Text fromName, toName, subject;
  NetAddress origin;       // zone, net and node; an origin's point is not written
  NetAddress destination;  // its point goes only into the TOPT line
  int16_t attribute = 0;   // the FTS-0001 attribute bits, stored as given
  Text text;               // after the control lines, byte for byte
};

// A text as a header field holds it: trimmed of blanks at both ends and cut
// to `maxLength` characters (kMaxNameLength, kMaxSubjectLength).
Text HeaderText(const Text& text, int maxLength);

// The 190 header bytes for the message and a date-time text ("05 Mar 97
// 14:03:59" and a NUL). Names and subject are trimmed of blanks at both ends
// and cut to 35 and 71 characters, each followed by NULs to its field's end.
MessageHeader BuildMessageHeader(const StoredMessage& message, const Text& dateTimeText);
// The control lines, each SOH ... CR: INTL with the destination's and the
// origin's zone, net and node, TOPT when the destination's point is not 0,
// and an empty FLAGS line.
Text BuildKludgeText(const StoredMessage& message);

// Checks, before any message is written, that the mail directory is one
// the writer can write into: 76 when it does not exist, 75 when it is no
// directory or cannot be written. Errors name module FIDO and the directory.
void CheckMessageDirectory(Os& os, const Text& mailDirectory);
// The same, errors naming the directory as `shownName`: the game's name for
// it, and the host's, when it was written as the game sees it.
void CheckMessageDirectory(Os& os, const Text& mailDirectory, const Text& shownName);

// Writes the message as the next number in mailDirectory (NextMessageNumber,
// then the next free one should another program take it first) and returns
// the path of the file written. Errors name the module FIDO, a location in
// the writer, and the directory (or the message file being named): 76 for a
// missing directory, 61 disk full, 75 refused access; nothing is left behind
// by a failed write (only a directory sync refused once the message has its
// name leaves the message, whole).
Text WriteNetmailMessage(Os& os, const Text& mailDirectory, const StoredMessage& message);
// The same, errors naming the directory as `shownName`.
Text WriteNetmailMessage(Os& os, const Text& mailDirectory, const Text& shownName,
                         const StoredMessage& message);

// A draft under a hidden name (Os::OpenDraft, os/os.h's IsHiddenDraftName)
// that an earlier run left in the mail directory, killed or stopped by a
// power cut before it could take the draft away, and what became of it.
struct LeftoverDraft {
  enum class Fate { kRemoved, kWouldBeRemoved, kNotRemoved };
  Text path;  // the directory as MessageDirectoryPrefix gives it, and the name
  Fate fate = Fate::kRemoved;
};

// Removes the leftover drafts of the mail directory, in the order of their
// names, and says what became of each: only those modified more than
// kLeftoverDraftAge ago by the Os clock, since a younger one may be a draft
// that another run, of another game directory sharing the mail directory,
// is writing now. A dry run removes none and names each as one that would
// be removed. A refused removal is named and does not stop the run; a
// draft already gone is not named.
constexpr int kLeftoverDraftAge = 3600;  // seconds
std::vector<LeftoverDraft> RemoveLeftoverDrafts(Os& os, const Text& mailDirectory, bool dryRun);

}  // namespace tovan

#endif  // TOVAN_NETMAIL_MESSAGE_WRITER_H_
