// SPDX-License-Identifier: GPL-2.0-or-later
// For the unit tests that watch the console: a console over bytes in memory
// (ScriptedConsoleIo), its plain output kept as text and on the screen model.
#ifndef TOVAN_CONSOLE_TEST_SUPPORT_H_
#define TOVAN_CONSOLE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "console/console.h"
#include "os/os.h"

namespace tovan {

// Standard input is the bytes given, followed by their end: as a pipe, or
// with `typed` as keys typed on a terminal (line editing, echo). Standard
// output is never a terminal and is kept in `out`, standard error in `err`.
class ScriptedConsoleIo final : public ConsoleIo {
 public:
  explicit ScriptedConsoleIo(std::string input = "", bool typed = false)
      : input_(std::move(input)), typed_(typed) {}

  std::string out;
  std::string err;

  int64_t SteadyMilliseconds() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool StdinIsTerminal() override { return typed_; }
  bool StdoutIsTerminal() override { return false; }
  bool StdoutTakesScreen() override { return false; }
  bool ColoursWanted() override { return true; }
  void TerminalEnterRunMode() override {}
  void TerminalRestore() override {}
  // The output takes no screen, so the console never draws one.
  void ShowScreen(const ScreenFrame*, const ScreenFrame&, bool) override {
    ADD_FAILURE() << "a console over plain output drew a screen";
  }
  void LeaveScreen(const ScreenLeave&) override {
    ADD_FAILURE() << "a console over plain output left a screen";
  }
  void SetScreenWayOut(const std::optional<ScreenLeave>&) override {}
  void WriteOut(const std::string& bytes) override { out += bytes; }
  void WriteErr(const std::string& bytes) override { err += bytes; }
  bool InputReady(int) override { return true; }  // data or its end
  int ReadInputByte() override {
    if (position_ >= input_.size()) return -1;
    return static_cast<unsigned char>(input_[position_++]);
  }
  void DiscardTypeAhead() override { position_ = input_.size(); }

 private:
  std::string input_;
  size_t position_ = 0;
  bool typed_;
};

// A fresh, started console over a ScriptedConsoleIo for each test.
class PlainConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetConsole(); }

  // A fresh console whose input is `input` (see ScriptedConsoleIo).
  void ResetConsole(const std::string& input = "", bool typed = false) {
    console_.reset();
    io_.emplace(input, typed);
    console_.emplace(*io_);
    console_->Start();
  }
  Console& console() { return *console_; }
  ScriptedConsoleIo& io() { return *io_; }
  const std::string& CapturedPlainOutput() const { return io_->out; }

 private:
  std::optional<ScriptedConsoleIo> io_;
  std::optional<Console> console_;
};

}  // namespace tovan

#endif  // TOVAN_CONSOLE_TEST_SUPPORT_H_
