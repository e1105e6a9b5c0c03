// SPDX-License-Identifier: GPL-2.0-or-later
// For the unit tests of the rooms that open files: the game directory a test
// works in, on the system's disk or in memory (os/test_support.h), beside the
// file objects it is read and written with.
#ifndef TOVAN_FILES_TEST_SUPPORT_H_
#define TOVAN_FILES_TEST_SUPPORT_H_

#include "base/test_support.h"
#include "files/files.h"
#include "os/test_support.h"

#endif  // TOVAN_FILES_TEST_SUPPORT_H_
