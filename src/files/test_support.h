// For the unit tests of the rooms that open files: the temporary game
// directory of base/test_support.h, with the system's Os that works in it.
#ifndef TOVAN_FILES_TEST_SUPPORT_H_
#define TOVAN_FILES_TEST_SUPPORT_H_

#include "base/test_support.h"
#include "files/files.h"
#include "os/test_support.h"

namespace tovan {

class TestGameDir : public TestTempDir {
 public:
  Os& os() { return TestSystemOs(); }
};

}  // namespace tovan

#endif  // TOVAN_FILES_TEST_SUPPORT_H_
