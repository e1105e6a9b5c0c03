// Address texts cut by character position. The parts are plain substrings:
// no blanks are removed and no digit is checked, the caller converts them.
#include "netmail/address.h"

namespace tovan {

namespace {

// 0-based positions of the last ":", "/" and "."; npos when absent.
struct Separators {
  size_t colon = Text::npos, slash = Text::npos, dot = Text::npos;
};

Separators FindSeparators(const Text& addressText) {
  return Separators{addressText.rfind(':'), addressText.rfind('/'), addressText.rfind('.')};
}

// Zone and net are common to both forms. A well-formed address has a ":"
// and a "/" after the last one; anything else would be a negative count in
// the cut, which is refused as an illegal function call.
void SplitZoneAndNet(const Text& addressText, const Separators& at, Text& zoneText,
                     Text& netText, Where where) {
  if (at.colon == Text::npos || at.slash == Text::npos || at.slash < at.colon)
    Fail(kIllegalFunctionCall, where);
  zoneText = addressText.substr(0, at.colon);
  netText = addressText.substr(at.colon + 1, at.slash - at.colon - 1);
}

}  // namespace

void SplitAddress4D(const Text& addressText, Text& zoneText, Text& netText, Text& nodeText,
                    Text& pointText, Where where) {
  ModuleScope fido("FIDO    ");
  Separators at = FindSeparators(addressText);
  // A "." before the last "/" belongs to the zone or net, where it cannot be
  // a point: refused like the other malformed forms.
  if (at.dot != Text::npos && at.slash != Text::npos && at.dot < at.slash)
    Fail(kIllegalFunctionCall, where);
  Text zone, net;
  SplitZoneAndNet(addressText, at, zone, net, where);
  Text node, point("0");  // the point of a 3D address
  if (at.dot != Text::npos) {
    node = addressText.substr(at.slash + 1, at.dot - at.slash - 1);
    point = addressText.substr(at.dot + 1);
  } else {
    node = addressText.substr(at.slash + 1);
  }
  // Assigned last, so that the outputs may alias the input.
  zoneText = zone;
  netText = net;
  nodeText = node;
  pointText = point;
}

void SplitAddress3D(const Text& addressText, Text& zoneText, Text& netText, Text& nodeText,
                    Where where) {
  ModuleScope fido("FIDO    ");
  Separators at = FindSeparators(addressText);
  Text zone, net;
  SplitZoneAndNet(addressText, at, zone, net, where);
  Text node = addressText.substr(at.slash + 1);
  zoneText = zone;
  netText = net;
  nodeText = node;
}

}  // namespace tovan
