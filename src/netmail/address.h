// FidoNet addresses cut into their parts by character position: the last
// ":" ends the zone, the last "/" the net, the last "." (4D only) the node.
// Parts stay texts, blanks and all; nothing is validated here.
#ifndef TOVAN_NETMAIL_ADDRESS_H_
#define TOVAN_NETMAIL_ADDRESS_H_

#include <cstdint>

#include "base/error.h"
#include "base/text.h"

namespace tovan {

// A FidoNet address; the origin of a message uses zone, net and node only.
struct NetAddress {
  int16_t zone = 0, net = 0, node = 0, point = 0;
};

// zone:net/node[.point]; pointText is "0" without a ".". Input without ":",
// without "/" after the last ":", or with the last "." before the last "/"
// is error 5 (in module FIDO).
void SplitAddress4D(const Text& addressText, Text& zoneText, Text& netText, Text& nodeText,
                    Text& pointText, Where where = Where::current());
// zone:net/node; a point suffix stays in nodeText.
void SplitAddress3D(const Text& addressText, Text& zoneText, Text& netText, Text& nodeText,
                    Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_NETMAIL_ADDRESS_H_
