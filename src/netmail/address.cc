// SPDX-License-Identifier: GPL-2.0-or-later
// Address texts cut by character position: the last ":" ends the zone, the
// last "/" the net, the last "." (a point) the node.
#include "netmail/address.h"

#include <algorithm>
#include <string_view>

#include "base/number.h"

namespace tovan {

namespace {

// A part of an address: an optional sign and digits, blanks or tabs around
// them, and a value that a 16-bit number holds. The sign and digits must lie
// within the 128 characters that TextToNumber reads after the leading
// blanks, or a long run of leading zeros would make the part another number
// for the text-to-number rule than for this one.
constexpr size_t kNumberWindow = 128;

}  // namespace

std::optional<int16_t> AddressPart(std::string_view part) {
  size_t first = part.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  size_t last = part.find_last_not_of(" \t");
  if (last - first + 1 > kNumberWindow) return std::nullopt;
  std::string_view digits = part.substr(first, last - first + 1);
  bool negative = false;
  if (digits[0] == '+' || digits[0] == '-') {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    value = std::min(value * 10 + (c - '0'), 100000L);
  }
  if (value > (negative ? 32768 : 32767)) return std::nullopt;
  return static_cast<int16_t>(negative ? -value : value);
}

namespace {

// 0-based positions of the last ":", "/" and "."; npos when absent.
struct Separators {
  size_t colon = Text::npos, slash = Text::npos, dot = Text::npos;
};

Separators FindSeparators(const Text& addressText) {
  return Separators{addressText.rfind(':'), addressText.rfind('/'), addressText.rfind('.')};
}

bool HasZoneAndNet(const Separators& at) {
  return at.colon != Text::npos && at.slash != Text::npos && at.slash > at.colon;
}

}  // namespace

std::optional<NetAddress> ParseNetAddress(const Text& addressText) {
  Separators at = FindSeparators(addressText);
  if (!HasZoneAndNet(at)) return std::nullopt;
  // A "." before the last "/" would belong to the zone or net.
  if (at.dot != Text::npos && at.dot < at.slash) return std::nullopt;
  size_t nodeEnd = at.dot == Text::npos ? addressText.size() : at.dot;
  // The parts are read where they stand in the text.
  const std::string_view text(addressText);
  auto zone = AddressPart(text.substr(0, at.colon));
  auto net = AddressPart(text.substr(at.colon + 1, at.slash - at.colon - 1));
  auto node = AddressPart(text.substr(at.slash + 1, nodeEnd - at.slash - 1));
  std::optional<int16_t> point = 0;
  if (at.dot != Text::npos) point = AddressPart(text.substr(at.dot + 1));
  if (!zone || !net || !node || !point) return std::nullopt;
  return NetAddress{*zone, *net, *node, *point};
}

Text AddressKey(const NetAddress& address) {
  return PlainNumberText(address.zone) + ":" + PlainNumberText(address.net) + "/" +
         PlainNumberText(address.node) + "." + PlainNumberText(address.point);
}

Text AddressKey(const Text& addressText) {
  std::optional<NetAddress> address = ParseNetAddress(addressText);
  if (!address) return TrimBlanksAndTabs(addressText);
  return AddressKey(*address);
}

bool SameAddressText(const Text& a, const Text& b) { return AddressKey(a) == AddressKey(b); }

SameAddressAs::SameAddressAs(const Text& address)
    : parsed_(ParseNetAddress(address)), trimmed_(TrimBlanksAndTabs(address)) {}

bool SameAddressAs::operator()(const Text& text) const {
  // Two texts trimmed alike are both addresses or neither, so an address
  // and a text that is none differ by their trimmed texts too.
  if (parsed_) {
    const std::optional<NetAddress> other = ParseNetAddress(text);
    if (other) {
      return other->zone == parsed_->zone && other->net == parsed_->net &&
             other->node == parsed_->node && other->point == parsed_->point;
    }
  }
  return TrimmedOfBlanksAndTabs(text) == trimmed_;
}

NetAddress ParseSystemAddress(const Text& addressText, Where where) {
  Separators at = FindSeparators(addressText);
  // The cut is the netmail writer's step; a text it cannot cut would be a
  // negative count in it, refused as an illegal function call.
  InModule(kFidoModule, [&] {
    if (!HasZoneAndNet(at)) Fail(kIllegalFunctionCall, where);
  });
  // Turning the parts into numbers is the composing caller's step: an
  // overflow names the caller's module (TOVAN), not the writer's.
  NetAddress address;
  address.zone = RoundToWhole(TextToNumber(addressText.substr(0, at.colon)), where);
  address.net =
      RoundToWhole(TextToNumber(addressText.substr(at.colon + 1, at.slash - at.colon - 1)), where);
  address.node = RoundToWhole(TextToNumber(addressText.substr(at.slash + 1)), where);
  return address;
}

}  // namespace tovan
