// For the unit tests of every room above the seam: the system's own Os, made
// once for the test binary, for the tests that work on real files and have
// no Os of their own to hand in.
#ifndef TOVAN_OS_TEST_SUPPORT_H_
#define TOVAN_OS_TEST_SUPPORT_H_

#include <memory>

#include "os/os.h"

namespace tovan {

inline Os& TestSystemOs() {
  static const std::unique_ptr<Os> os = MakeSystemOs(0, nullptr);
  return *os;
}

}  // namespace tovan

#endif  // TOVAN_OS_TEST_SUPPORT_H_
