// What every fuzz target shares: a private directory made the current one
// for the files a reader takes by name, a way to call a step that may stop
// the run as the program's rules say, and the report of a real fault.
#ifndef TOVAN_FUZZ_FUZZ_SUPPORT_H_
#define TOVAN_FUZZ_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "base/error.h"
#include "base/files.h"
#include "base/platform.h"

namespace tovan {

// A fresh directory under the system's temporary directory (TMPDIR), made
// the current one once per process and removed when the process ends
// normally. fuzz/run-fuzz points TMPDIR at a directory it removes itself,
// so that a crashing run leaves nothing behind either.
class FuzzDir {
 public:
  static FuzzDir& Get() {
    static FuzzDir dir;
    return dir;
  }
  const std::filesystem::path& path() const { return path_; }

  // Writes `bytes` as the file `name` in the directory, replacing it.
  void Write(const std::string& name, const uint8_t* data, size_t size) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  void Write(const std::string& name, const std::string& bytes) const {
    Write(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  FuzzDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tovan-fuzz-" + std::to_string(OsProcessId()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~FuzzDir() {
    CloseAllFiles();
    std::error_code ignored;
    std::filesystem::current_path(path_.parent_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path path_;
};

// The error number that `step` stops the run with, 0 when it returns. A
// RunError is an outcome the program's rules allow; anything else thrown
// leaves the target, and libFuzzer records the uncaught exception.
template <typename Step>
int RunErrorOf(Step&& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

// A broken property: says which, then aborts so that libFuzzer keeps the
// input as a crash.
[[noreturn]] inline void FuzzFault(const char* what) {
  std::fprintf(stderr, "tovan fuzz fault: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

inline void FuzzCheck(bool holds, const char* what) {
  if (!holds) FuzzFault(what);
}

// After a step that stopped with a RunError the run would close every file
// at its top; a step that returned must have closed its own.
inline void CheckNoChannelOpen(const char* step) {
  if (NextFreeChannel() != 1) {
    std::fprintf(stderr, "tovan fuzz fault: %s left a file channel open\n", step);
    std::abort();
  }
}

}  // namespace tovan

#endif  // TOVAN_FUZZ_FUZZ_SUPPORT_H_
