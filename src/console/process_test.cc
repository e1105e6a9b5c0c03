// SPDX-License-Identifier: GPL-2.0-or-later
// Running a command line.
#include "console/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "console/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

class RunCommandTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) const { return game_.Read(name); }

  TestTempDir game_;
  const fs::path& dir_ = game_.path();
  ScriptedConsoleIo io_;
  Console console_{io_};
};

TEST_F(RunCommandTest, RunsAndWaitsUpTo124Characters) {
  // A command that takes a moment before it writes, in the interpreter's
  // language: the POSIX shell's, or cmd's where the separator is "\".
  const bool cmd = TestSystemOs().PathSeparator() == '\\';
  std::string command = cmd ? "(for /L %i in (1,1,2000) do @rem) & echo done>"
                            : "sleep 0.2; echo done >";
  command += (dir_ / "out").string();
  if (cmd) command += "& rem";  // cmd's echo would keep the padding blanks
  ASSERT_LT(command.size(), 124u);
  command.resize(124, ' ');
  RunCommand(TestSystemOs(), console_, command);
  EXPECT_EQ(cmd ? "done\r\n" : "done\n", Read("out")) << "the command had not finished";
}

TEST_F(RunCommandTest, LongerCommandLineIsRefused) {
  std::string command = "echo run >" + (dir_ / "out").string();
  command.resize(125, ' ');
  EXPECT_TRUE(RunErrorIs(kIllegalFunctionCall, [&] {
    RunCommand(TestSystemOs(), console_, command);
  })) << "a 125-character command line";
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(RunCommandTest, OnlyACommandThatCannotRunIsReported) {
  std::string script = (dir_ / "not-executable").string();
  std::ofstream(script) << "#!/bin/sh\nexit 0\n";
  struct Case {
    std::string command;
    bool ran;
  };
  std::vector<Case> cases = {
      {"exit 0", true},
      {"exit 3", true},  // the command's own failure is its business
      {"exit 128", true},
      {"no-such-program-here bbsinfo >>NUL 2>NUL", false},  // sh's 127, cmd's 9009
  };
  if (TestSystemOs().PathSeparator() == '/') {  // the POSIX shell's own cases
    cases.push_back({"kill -9 $$", true});
    cases.push_back({script + " bbsinfo >>NUL 2>NUL", false});  // the shell's 126
  }
  for (const auto& c : cases)
    EXPECT_EQ(c.ran, RunCommand(TestSystemOs(), console_, c.command).started) << c.command;
}

TEST_F(RunCommandTest, KeepsTheFirstLineWrittenToStandardError) {
  // cmd's echo keeps the blank before a redirection; the line loses it.
  const bool cmd = TestSystemOs().PathSeparator() == '\\';
  CommandOutcome outcome = RunCommand(TestSystemOs(), console_,
                                      cmd ? "echo first 1>&2 & echo second 1>&2 & exit 3"
                                          : "echo first >&2; echo second >&2; exit 3");
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(3, outcome.status);
  EXPECT_EQ("first", SplitErrorText(outcome.errorText).first);
  EXPECT_EQ("", SplitErrorText(RunCommand(TestSystemOs(), console_, "exit 0").errorText).first);
}

}  // namespace
}  // namespace tovan
