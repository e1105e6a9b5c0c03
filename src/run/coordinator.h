// The coordinator confirmation: the audit writes netmail in the league
// coordinator's name, so it only runs on the coordinator's own system.
#ifndef TOVAN_RUN_COORDINATOR_H_
#define TOVAN_RUN_COORDINATOR_H_

namespace tovan {

// Runs the three passes (coord.key present, this system's address is the
// node list's first entry, bbsinfo.lst present), each with its screen line.
// Returns only when all pass; otherwise shows the not-coordinator screen and
// ends the run (exit code 0).
void ConfirmCoordinator();

}  // namespace tovan

#endif  // TOVAN_RUN_COORDINATOR_H_
