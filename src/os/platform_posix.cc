// SPDX-License-Identifier: GPL-2.0-or-later
// The system's Os on POSIX systems (Linux), PosixOs: the class
// (os/posix_os.h) and the clock here, its other parts in files of their
// own, in the order of os/os.h: the system's refusals (posix_errors.cc),
// names (posix_names.cc), the directory listing (posix_listing.cc), files
// and drafts (posix_files.cc), the run lock (posix_locks.cc), commands
// (posix_process.cc) and the terminal (posix_terminal.cc).
#include "os/posix_os.h"

#include <time.h>

#include <memory>

namespace tovan {
namespace posix {

ClockReading PosixOs::ReadClock() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  ::localtime_r(&now.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  r.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return r;
}

int64_t PosixOs::SteadyMilliseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace posix

std::unique_ptr<Os> MakeSystemOs(int argc, char** argv) {
  return std::make_unique<posix::PosixOs>(posix::StartProcess(argc, argv));
}

}  // namespace tovan
