// SPDX-License-Identifier: GPL-2.0-or-later
// The numbering of stored messages: a message is named by its number, and a
// new one takes the number after the highest in use in its directory. 1.msg
// is a tosser's highwater mark and never a message of ours.
#ifndef TOVAN_NETMAIL_MESSAGE_NUMBER_H_
#define TOVAN_NETMAIL_MESSAGE_NUMBER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/text.h"
#include "os/os.h"

namespace tovan {

// The extension of stored messages: "MSG" where the system matches names
// without regard to case (Windows), as DOS tossers name them; "msg" where
// it tells cases apart, as the tossers there look for it.
const char* MessageExtension(Os& os);

// Whether a bare name is a stored message's as the number scan counts it:
// it ends in "." and MessageExtension(os), in any case.
bool HasMessageExtension(Os& os, std::string_view name);

// The number a stored message's bare name counts for: the number at the
// start of its stem (the name up to its first "."), or 0 when that is not
// positive or does not fit 32 bits.
int32_t MessageNumberOf(std::string_view name);

// The number the next message is to take: one more than the highest of
//  - the numbers of the directory's *.msg names (any case, ordinary visible
//    files only): the number at the start of each stem, stems beyond 32 bits
//    ignored; none when the directory is missing;
//  - the highwater mark kept in 1.msg (its replyTo word, read as an unsigned
//    16-bit number; 0 when 1.msg is too short);
//  - and 1, so that 1.msg is never written.
// The directory is given as a prefix that spells it as the system does
// (MessageDirectoryPrefix), so that the writer matches it once at most.
// Error 6 when the number would pass 2147483647.
int32_t NextMessageNumber(Os& os, const Text& prefix, Where where = Where::current());

// The mail directory as the start of a file name: each component matched
// without regard to case, ending in exactly one separator however many it
// was given with. The empty text names the root directory.
Text MessageDirectoryPrefix(Os& os, const Text& mailDirectory);
// The same prefix with the components as given, nothing looked up.
Text MessageDirectoryPrefixAsGiven(Os& os, const Text& mailDirectory);

}  // namespace tovan

#endif  // TOVAN_NETMAIL_MESSAGE_NUMBER_H_
