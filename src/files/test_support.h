// For the unit tests of the rooms that open files: the temporary game
// directory of base/test_support.h, which also closes every file channel on
// the way out, before the directory goes.
#ifndef TOVAN_FILES_TEST_SUPPORT_H_
#define TOVAN_FILES_TEST_SUPPORT_H_

#include "base/test_support.h"
#include "files/files.h"

namespace tovan {

class TestGameDir : public TestTempDir {
 public:
  ~TestGameDir() { CloseAllFiles(); }
};

}  // namespace tovan

#endif  // TOVAN_FILES_TEST_SUPPORT_H_
