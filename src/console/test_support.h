// For the unit tests that watch the console: a fresh console whose output is
// kept as plain text (CapturedPlainOutput) and on the screen model, put back
// as it was when the test ends.
#ifndef TOVAN_CONSOLE_TEST_SUPPORT_H_
#define TOVAN_CONSOLE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include "console/console.h"

namespace tovan {

class PlainConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CapturePlainOutput(true);
    ResetConsoleForTest();
  }
  void TearDown() override {
    ResetConsoleForTest();
    CapturePlainOutput(false);
  }
};

}  // namespace tovan

#endif  // TOVAN_CONSOLE_TEST_SUPPORT_H_
