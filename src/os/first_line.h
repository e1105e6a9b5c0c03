// The first line of a command's standard error, gathered by the platform
// files as they pass its bytes on: up to the first CR or LF, at most a screen
// row and a half of it, without trailing blanks.
#ifndef TOVAN_OS_FIRST_LINE_H_
#define TOVAN_OS_FIRST_LINE_H_

#include <cstddef>
#include <string>
#include <utility>

namespace tovan {

// The most of a command's standard error kept for the caller to pass on.
constexpr size_t kKeptErrorBytes = 1 << 20;

class FirstLine {
 public:
  void Add(const char* data, size_t size) {
    for (size_t i = 0; i < size && !done_; ++i) {
      if (data[i] == '\n' || data[i] == '\r') {
        done_ = true;
      } else if (line_.size() < kLongest) {
        line_ += data[i];
      }
    }
  }
  std::string Take() {
    line_.erase(line_.find_last_not_of(" \t") + 1);
    return std::move(line_);
  }

 private:
  static constexpr size_t kLongest = 120;
  std::string line_;
  bool done_ = false;
};

}  // namespace tovan

#endif  // TOVAN_OS_FIRST_LINE_H_
