// For the unit tests of the rooms that open files: the temporary game
// directory of base/test_support.h with a table of file channels of its own
// over the system's Os, so that no test sees another's channels. Whatever the
// test left open is closed before the directory goes.
#ifndef TOVAN_FILES_TEST_SUPPORT_H_
#define TOVAN_FILES_TEST_SUPPORT_H_

#include "base/test_support.h"
#include "files/files.h"
#include "os/test_support.h"

namespace tovan {

class TestGameDir : public TestTempDir {
 public:
  FileChannels& files() { return files_; }

 private:
  // A member goes before the base class, so the files close first.
  FileChannels files_{TestSystemOs()};
};

}  // namespace tovan

#endif  // TOVAN_FILES_TEST_SUPPORT_H_
