// SPDX-License-Identifier: GPL-2.0-or-later
// The coordinator confirmation. Every reminder goes out signed by the league
// coordinator, so the audit refuses to start on any other system.
#ifndef TOVAN_RUN_COORDINATOR_H_
#define TOVAN_RUN_COORDINATOR_H_

#include "audit/run_settings.h"

namespace tovan {

// How the confirmation ended.
enum class Confirmation {
  kConfirmed,           // all three passes hold: the audit may start
  kNotCoordinator,      // a pass failed: the not-coordinator screen
  kReportNotRefreshed,  // bbsinfo.lst is the very file the refresh found: its refusal
  kRefreshFailed,       // the refresh rewrote it but ended with another status than 0
};

// Runs the three passes (coord.key present, this system's address is the
// address of the first entry of the node list of `settings.gameCode`,
// compared as addresses by SameAddressText, bbsinfo.lst present), each with
// its screen line. A pass that fails shows the not-coordinator
// screen with a line under it saying what failed. A report that the refresh
// did not rewrite (`settings.refresh`) fails pass 3 as well, unless
// --old-report asked for it as it is: then the screen says the game did not
// refresh it, with a line naming the command, its exit status and the
// report's time. So does a report rewritten by a refresh that ended with
// another status than 0, with a line naming the command and its status.
// Either way the run ends there.
Confirmation ConfirmCoordinator(const RunSettings& settings);

}  // namespace tovan

#endif  // TOVAN_RUN_COORDINATOR_H_
