// SPDX-License-Identifier: GPL-2.0-or-later
// The system's Os on Windows, WindowsOs: the class (os/windows_os.h) and the
// clock here, its other parts in files of their own, in the order of
// os/os.h and of the POSIX files: the system's refusals (windows_errors.cc),
// names and directories (windows_names.cc), files and drafts
// (windows_files.cc), the run lock (windows_locks.cc), commands
// (windows_process.cc) and the console (windows_terminal.cc).
#include "os/windows_os.h"

#include <memory>

namespace tovan {
namespace windows {

ClockReading WindowsOs::ReadClock() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  ClockReading r;
  r.year = local.wYear;
  r.month = local.wMonth;
  r.day = local.wDay;
  r.hour = local.wHour;
  r.minute = local.wMinute;
  r.second = local.wSecond > 59 ? 59 : local.wSecond;
  r.hundredths = local.wMilliseconds / 10;
  return r;
}

int64_t WindowsOs::SteadyMilliseconds() { return static_cast<int64_t>(::GetTickCount64()); }

}  // namespace windows

std::unique_ptr<Os> MakeSystemOs(int argc, char** argv) {
  return std::make_unique<windows::WindowsOs>(windows::StartProcess(argc, argv));
}

}  // namespace tovan
