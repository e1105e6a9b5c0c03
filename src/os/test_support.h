// SPDX-License-Identifier: GPL-2.0-or-later
// For the unit tests of every room above the seam: the system's own Os, made
// once for the test binary, for the tests that work on real files and have
// no Os of their own to hand in; and the game directory a test works in,
// with the Os that works in it. That is the temporary directory of
// base/test_support.h on the system's disk, or the root of an in-memory disk
// (os/memory_os.h) under either platform's name rules: a suite
// parameterised over TestDisks() meets all three.
#ifndef TOVAN_OS_TEST_SUPPORT_H_
#define TOVAN_OS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "os/memory_os.h"
#include "os/os.h"

namespace tovan {

inline Os& TestSystemOs() {
  static const std::unique_ptr<Os> os = MakeSystemOs(0, nullptr);
  return *os;
}

enum class TestDisk { kSystem, kMemoryPosixNames, kMemoryWindowsNames };

inline auto TestDisks() {
  return ::testing::Values(TestDisk::kSystem, TestDisk::kMemoryPosixNames,
                           TestDisk::kMemoryWindowsNames);
}
// The names the parameterised tests take from their disk.
inline std::string TestDiskName(const ::testing::TestParamInfo<TestDisk>& info) {
  switch (info.param) {
    case TestDisk::kSystem:
      return "System";
    case TestDisk::kMemoryPosixNames:
      return kPosixNames.name;
    case TestDisk::kMemoryWindowsNames:
      return kWindowsNames.name;
  }
  return "";
}

// Names are given with '/' and may lead into folders; on a memory disk they
// are read from its root, on the system's from the temporary directory. The
// file operations of TestTempDir are the disk's here.
class TestGameDir : public TestTempDir {
 public:
  explicit TestGameDir(TestDisk disk = TestDisk::kSystem) {
    if (disk != TestDisk::kSystem)
      memory_ = std::make_unique<MemoryOs>(
          TestSystemOs(), disk == TestDisk::kMemoryPosixNames ? kPosixNames : kWindowsNames);
  }

  Os& os() { return memory_ ? *memory_ : TestSystemOs(); }
  bool InMemory() const { return memory_ != nullptr; }

  // The name of `name` as the Os takes it.
  std::string Path(const std::string& name) const {
    if (!memory_) return TestTempDir::Path(name);
    std::string path = name;
    for (char& c : path)
      if (c == '/') c = memory_->Rules().separator;
    return path;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    if (memory_) return memory_->WriteFile(name, bytes);
    TestTempDir::Write(name, bytes);
  }
  std::string Read(const std::string& name) const {
    return memory_ ? memory_->ReadFile(name) : TestTempDir::Read(name);
  }
  bool Exists(const std::string& name) const {
    return memory_ ? memory_->Exists(name) : std::filesystem::exists(path() / name);
  }
  void MakeDirectory(const std::string& name) const {
    if (memory_) return memory_->MakeDirectory(name);
    std::filesystem::create_directories(path() / name);
  }
  void MakeReadOnly(const std::string& name) const {
    if (memory_) return memory_->MakeReadOnly(name);
    TestTempDir::MakeReadOnly(name);
  }
  // Hides the file from the lookups: a name that starts with a dot is
  // hidden on the system's disk (Wine marks such names hidden too), and in
  // memory it is given the mark Windows hides by.
  void MakeHidden(const std::string& name) const {
    if (memory_) memory_->MakeHidden(name);
  }
  std::vector<std::string> Names(const std::string& folder = "") const {
    return memory_ ? memory_->Names(folder) : TestTempDir::Names(folder);
  }
  void Remove(const std::string& name) const {
    if (memory_) return memory_->Erase(name);
    std::filesystem::remove_all(path() / name);
  }
  void Clear() const {
    for (const std::string& name : Names()) Remove(name);
  }
  // The file's modification time, as SetModifiedAt and SetModifiedOn give it.
  void SetModifiedAt(const std::string& name, const ClockReading& moment) const {
    if (memory_) return memory_->SetModified(name, moment);
    tovan::SetModifiedAt(path() / name, moment);
  }
  void SetModifiedOn(const std::string& name, int year, int month, int day) const {
    if (memory_) return memory_->SetModified(name, ClockReading{year, month, day, 12, 0, 0, 0});
    tovan::SetModifiedOn(path() / name, year, month, day);
  }

 private:
  std::unique_ptr<MemoryOs> memory_;
};

}  // namespace tovan

#endif  // TOVAN_OS_TEST_SUPPORT_H_
