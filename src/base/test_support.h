// SPDX-License-Identifier: GPL-2.0-or-later
// For the unit tests of every room: a fresh temporary directory made the
// current one, as a game's directory is for a run, and the check that a step
// stops the run with a given run-time error and what it reports.
// files/test_support.h adds the game directory with the Os that works in it.
#ifndef TOVAN_BASE_TEST_SUPPORT_H_
#define TOVAN_BASE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "base/clock_reading.h"
#include "base/error.h"

namespace tovan {

// A directory under the system's temporary directory, the current one while
// the object lives. On the way out the former current directory comes back
// and the directory goes with everything in it, read-only entries included.
class TestTempDir {
 public:
  TestTempDir() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("tovan-test-" + std::to_string(random()));
    std::filesystem::create_directory(dir_);
    std::filesystem::current_path(dir_);
  }
  ~TestTempDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(dir_, ignored);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  // The full name of `name` in the directory.
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes the file, replacing it, and any directories it lies in.
  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = dir_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Takes every write permission from the file: read-only, as DOS has it.
  void MakeReadOnly(const std::string& name) const {
    std::filesystem::permissions(dir_ / name,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }
  // The names stored in the directory itself, or in its `folder`, sorted
  // (hidden ones included).
  std::vector<std::string> Names(const std::string& folder = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ / folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Removes every entry, keeping the directory.
  void Clear() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      std::filesystem::remove_all(entry.path());
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

// Gives the file the modification time of noon (UTC) on the day, which is
// that day in the local time of any zone within eleven hours of UTC: a file
// written by a test whose clock is set to that day looks written then.
inline void SetModifiedOn(const std::filesystem::path& file, int year, int month, int day) {
  using namespace std::chrono;
  const sys_seconds noon =
      sys_days{std::chrono::year{year} / month / day} + hours{12};
  std::filesystem::last_write_time(file, file_clock::from_sys(noon));
}

// Gives the file the modification time of a moment of the local clock, as a
// clock reading gives it.
inline void SetModifiedAt(const std::filesystem::path& file, const ClockReading& local) {
  std::tm moment{};
  moment.tm_year = local.year - 1900;
  moment.tm_mon = local.month - 1;
  moment.tm_mday = local.day;
  moment.tm_hour = local.hour;
  moment.tm_min = local.minute;
  moment.tm_sec = local.second;
  moment.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&moment));
  std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(time));
}

// Exactly `width` bytes, as a fixed column holds a text: the text cut to
// the width or padded with blanks.
inline std::string PaddedField(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

// Whether `step` stops the run with run-time error `number`, raised in
// `module` when one is given (kTovanModule, kFidoModule); a `number` of 0
// asks that the step return. For EXPECT_TRUE, which then shows what the
// step did instead.
inline ::testing::AssertionResult RunErrorIs(int number, const std::function<void()>& step,
                                             const char* module = nullptr) {
  try {
    step();
  } catch (const RunError& error) {
    if (error.number() != number)
      return ::testing::AssertionFailure()
             << "stopped with error " << error.number() << " in module \"" << error.module()
             << "\", expected " << number;
    if (module != nullptr && error.module() != module)
      return ::testing::AssertionFailure() << "error " << number << " named module \""
                                           << error.module() << "\", expected \"" << module << "\"";
    return ::testing::AssertionSuccess();
  }
  if (number != 0) return ::testing::AssertionFailure() << "returned, expected error " << number;
  return ::testing::AssertionSuccess();
}

// What a refused step reports: the error's number and module, the room's
// unit code at the start of its address ("0303:"), and the name the line
// under the report must give. `remark` names the case.
inline void ExpectReport(const RunError& error, int number, const std::string& module,
                         const std::string& unit, const std::string& named, const char* remark) {
  EXPECT_EQ(number, error.number()) << remark;
  EXPECT_EQ(module, error.module()) << remark;
  EXPECT_EQ(unit, error.location().substr(0, 5)) << remark;
  EXPECT_NE(std::string::npos, error.Explanation().find(named))
      << remark << ": " << error.Explanation();
}

}  // namespace tovan

#endif  // TOVAN_BASE_TEST_SUPPORT_H_
