// SPDX-License-Identifier: GPL-2.0-or-later
// A VT/ANSI terminal's side of the screen: the bytes that draw a frame and
// that leave it, built without writing them. Every cell leaves as a printable
// picture (base/cp437.h), so nothing a league's files hold can act as a
// terminal control.
#ifndef TOVAN_OS_VT_SCREEN_H_
#define TOVAN_OS_VT_SCREEN_H_

#include <string>

#include "os/screen_frame.h"

namespace tovan {

// Bytes that bring a terminal showing `before` to showing `after` (only the
// cells that changed), then put its cursor where `after` has it; "" when
// nothing changed. With `before` null the whole screen is drawn after
// clearing the terminal. Without `colours` the same characters at the same
// places, and no colour sequence at all: the terminal's own colours stay.
std::string VtScreenBytes(const ScreenFrame* before, const ScreenFrame& after,
                          bool colours = true);
// Bytes that leave the screen as ScreenLeave describes.
std::string VtLeaveBytes(const ScreenLeave& leave);

}  // namespace tovan

#endif  // TOVAN_OS_VT_SCREEN_H_
