// SPDX-License-Identifier: GPL-2.0-or-later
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
#include <vector>

#include "base/error.h"
#include "files/files.h"
#include "os/fault_os.h"
#include "os/os.h"
#include "os/test_support.h"

namespace tovan {

// A fresh directory under the system's temporary directory (TMPDIR), made
// the current one, and removed when the process ends normally. fuzz/run-fuzz
// points TMPDIR at a directory it removes itself, so that a crashing run
// leaves nothing behind either.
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
            ("tovan-fuzz-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~FuzzDir() {
    std::error_code ignored;
    std::filesystem::current_path(path_.parent_path(), ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path path_;
};

// For the targets whose readers take fixed names in the current directory
// (TOVAN.CFG, Email.dat, HOLD.dat), from LLVMFuzzerInitialize: libFuzzer
// reads its arguments after this, so corpus directories, files and the
// paths of the path flags given relative to where the target was started
// are made absolute, and crash files still land there, before the private
// directory becomes the current one.
inline void EnterFuzzDir(int* argc, char*** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  const std::filesystem::path started = std::filesystem::current_path();
  auto absolute = [&](const std::string& path) {
    return path.empty() ? path : (started / path).lexically_normal().string();
  };
  bool artifactPrefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && argument[0] != '-') {
      argument = absolute(argument);
    } else {
      for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                               "-features_dir=", "-merge_control_file="}) {
        std::string name(flag);
        if (argument.compare(0, name.size(), name) == 0) {
          std::string value = argument.substr(name.size());
          bool directory = !value.empty() && value.back() == '/';
          argument = name + absolute(value) + (directory ? "/" : "");
          if (name == "-artifact_prefix=") artifactPrefix = true;
        }
      }
    }
    arguments.push_back(argument);
  }
  if (!artifactPrefix) arguments.push_back("-artifact_prefix=" + started.string() + "/");
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  FuzzDir::Get();
}

// Every line of a league text file as the file reader gives them to the
// program: in code page 437, turned from UTF-8 when the file is that.
inline std::vector<Text> AllLines(Os& os, const std::string& name) {
  std::vector<Text> lines;
  ReadingFile file(os, name, TextCoding::kCodePage437);
  while (!file.AtEndOfFile()) lines.push_back(file.ReadLine());
  return lines;
}

// Defines the target's libFuzzer initializer as EnterFuzzDir, for the
// targets that read their input as a file.
#define TOVAN_FUZZ_IN_PRIVATE_DIRECTORY()                          \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { \
    tovan::EnterFuzzDir(argc, argv);                              \
    return 0;                                                     \
  }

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

// Whatever way a step ended, returned or stopped by a RunError, the files
// it opened on `os` (a FaultOs that counts them) have closed themselves.
inline void CheckNoFileOpen(const FaultOs& os, const char* step) {
  if (os.OpenFiles() != 0) {
    std::fprintf(stderr, "tovan fuzz fault: %s left a file open\n", step);
    std::abort();
  }
}

}  // namespace tovan

#endif  // TOVAN_FUZZ_FUZZ_SUPPORT_H_
