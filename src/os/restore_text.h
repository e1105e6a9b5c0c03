// SPDX-License-Identifier: GPL-2.0-or-later
// The bytes the POSIX platform file writes when a signal ends the program
// (the screen's way out, as a VT terminal takes it): kept in fixed storage in
// two slots, so that the handler can read them without allocating or locking
// while the program sets the next.
#ifndef TOVAN_OS_RESTORE_TEXT_H_
#define TOVAN_OS_RESTORE_TEXT_H_

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

namespace tovan {

class RestoreText {
 public:
  // Keeps the first kCapacity bytes of `text`.
  void Set(const std::string& text) {
    int next = 1 - slot_.load();
    size_t n = text.size() < kCapacity ? text.size() : kCapacity;
    std::memcpy(text_[next], text.data(), n);
    length_[next] = n;
    slot_ = next;
  }
  // The text last set, for a handler: `length` gets its size.
  const char* Get(size_t& length) const {
    int slot = slot_.load();
    length = length_[slot].load();
    return text_[slot];
  }

 private:
  static constexpr size_t kCapacity = 512;
  char text_[2][kCapacity] = {};
  std::atomic<size_t> length_[2] = {0, 0};
  std::atomic<int> slot_{0};
};

}  // namespace tovan

#endif  // TOVAN_OS_RESTORE_TEXT_H_
