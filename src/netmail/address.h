// SPDX-License-Identifier: GPL-2.0-or-later
// FidoNet addresses, zone:net/node or zone:net/node.point, as the league's
// files give them: whether a reminder can be sent to an address, and this
// system's own address as the origin of a message.
#ifndef TOVAN_NETMAIL_ADDRESS_H_
#define TOVAN_NETMAIL_ADDRESS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/text.h"

namespace tovan {

// A FidoNet address. A message's origin carries no point: only its zone, net
// and node are written.
struct NetAddress {
  int16_t zone = 0, net = 0, node = 0, point = 0;
};

// The address a message can be sent to, or nothing: zone:net/node or
// zone:net/node.point (point 0 without a "."), the last ":" before the last
// "/", a "." only after it, and every part a whole number (blanks and tabs
// around it allowed) within -32768..32767, its sign and digits at most 128
// characters (all that a number is read from). Never fails.
std::optional<NetAddress> ParseNetAddress(const Text& addressText);
// One part of an address by that rule (a zone, a net, a node or a point).
std::optional<int16_t> AddressPart(std::string_view part);

// Whether two address texts name one address: when both are addresses as
// ParseNetAddress reads them, their zone, net, node and point are compared
// (so point 0 is no point and leading zeros do not count: 1:124/012.0 is
// 1:124/12); otherwise the two texts, trimmed of blanks and tabs, byte for
// byte.
bool SameAddressText(const Text& a, const Text& b);
// One text for every address text that SameAddressText takes for the same:
// "zone:net/node.point" for an address, the trimmed text for anything else
// (which never reads as an address, so the two kinds never meet).
Text AddressKey(const Text& addressText);
// The key of an address already read.
Text AddressKey(const NetAddress& address);
// SameAddressText(address, text) for one address and many texts (the lines
// of a hold list): the address is read once, and no text's key is made.
class SameAddressAs {
 public:
  explicit SameAddressAs(const Text& address);
  bool operator()(const Text& text) const;

 private:
  std::optional<NetAddress> parsed_;
  Text trimmed_;
};

// This system's own address (line 3 of bbs.cfg) as the origin of a message,
// read as leniently as the game writes it: cut at the last ":" and the last
// "/" after it, each part a number by the text-to-number rule, rounded (a
// point stays in the node's text, so "2:250/1.5" gives node 2); point 0.
// Without a ":", or without a "/" after the last one, error 5 in module FIDO;
// a part outside -32768..32767 is then error 6, raised as the caller's step,
// in the caller's module.
NetAddress ParseSystemAddress(const Text& addressText, Where where = Where::current());

}  // namespace tovan

#endif  // TOVAN_NETMAIL_ADDRESS_H_
