// For unit tests of the audit and run control: a fresh temporary directory
// made the current one for the test, as a game's directory is for a run, and
// removed with everything in it afterwards.
#ifndef TOVAN_AUDIT_GAME_DIR_FOR_TEST_H_
#define TOVAN_AUDIT_GAME_DIR_FOR_TEST_H_

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "base/error.h"
#include "base/files.h"

namespace tovan {

// The number of the run-time error that `step` stops with; 0 when it
// returns.
inline int RunErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error.number();
  }
  return 0;
}

class GameDirForTest {
 public:
  GameDirForTest() : previous_(std::filesystem::current_path()) {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("tovan-game-" + std::to_string(random()));
    std::filesystem::create_directory(dir_);
    std::filesystem::current_path(dir_);
  }
  ~GameDirForTest() {
    CloseAllFiles();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  GameDirForTest(const GameDirForTest&) = delete;
  GameDirForTest& operator=(const GameDirForTest&) = delete;

  const std::filesystem::path& path() const { return dir_; }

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

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace tovan

#endif  // TOVAN_AUDIT_GAME_DIR_FOR_TEST_H_
