// The coordinator confirmation. Every reminder goes out signed by the league
// coordinator, so the audit refuses to start on any other system.
#ifndef TOVAN_RUN_COORDINATOR_H_
#define TOVAN_RUN_COORDINATOR_H_

#include "audit/run_settings.h"

namespace tovan {

// Runs the three passes (coord.key present, this system's address is the
// address of the first entry of the node list of `settings.gameCode`,
// compared as addresses by SameAddressText, bbsinfo.lst present), each with
// its screen line. True when all pass; otherwise shows the
// not-coordinator screen with a line under it saying what failed, and gives
// false: the run ends there.
bool ConfirmCoordinator(const RunSettings& settings);

}  // namespace tovan

#endif  // TOVAN_RUN_COORDINATOR_H_
