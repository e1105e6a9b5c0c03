// SPDX-License-Identifier: GPL-2.0-or-later
// Reading back the stored messages this program wrote on one day: a message
// put on the disk whose log line was lost to a crash or a full disk is found
// by the next run, which logs it instead of writing the reminder again.
#ifndef TOVAN_NETMAIL_MESSAGE_READER_H_
#define TOVAN_NETMAIL_MESSAGE_READER_H_

#include <vector>

#include "base/date.h"
#include "base/text.h"
#include "netmail/address.h"
#include "os/os.h"

namespace tovan {

// What marks a message as the program's own of one day.
struct MessageSignature {
  CalendarDay day;     // the header's date is this day's "dd mmm yy"
  Text fromName;       // the sender, compared as the header holds it (cut to 35)
  Text signatureLine;  // a line of the text after the control lines, blanks around it aside
};

// One message found with that signature.
struct FoundMessage {
  Text fileName;  // as the directory lists it, "45.msg"
  // Net and node from the header, the zone from the INTL line, the point
  // from the TOPT line (0 without one).
  NetAddress destination;
  Text subject;  // as the header holds it
};

// The messages of the mail directory (the *.msg names, in any case, that the
// number scan counts) that carry the signature, in the order of their
// numbers. Only files modified on the signature's day, and long enough to
// hold a header, an INTL and a FLAGS line and the signature, are opened; a file
// that cannot be read, or one without an INTL line, is passed over.
std::vector<FoundMessage> FindMessagesOfDay(Os& os, const Text& mailDirectory,
                                            const MessageSignature& signature);

}  // namespace tovan

#endif  // TOVAN_NETMAIL_MESSAGE_READER_H_
