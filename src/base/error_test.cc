// SPDX-License-Identifier: GPL-2.0-or-later
// The run-time error: its number and text, the module in force, and the
// location that names the failing step.
#include "base/error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>


namespace tovan {
namespace {

// The error a step throws, as it arrives after the scopes around the step.
RunError Caught(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error;
  }
  ADD_FAILURE() << "the step returned";
  return RunError(0);
}

TEST(ErrorTest, ReportLineNamesTextModuleAndLocation) {
  RunError outside(kFileNotFound);
  EXPECT_EQ("File not found", std::string(outside.what()));
  EXPECT_EQ("TOVAN   ", outside.module());
  // The innermost module named wins; a step inside none is TOVAN's.
  EXPECT_EQ("FIDO    ", Caught([] { InModule(kFidoModule, [] { Fail(kDiskFull); }); }).module());
  EXPECT_EQ("TOVAN   ", Caught([] {
              InModule(kFidoModule, [] { InModule(kTovanModule, [] { Fail(kDiskFull); }); });
            }).module());
  // What a scope's step gives back comes through it.
  EXPECT_EQ(7, InModule(kFidoModule, [] { return 7; }));
}

TEST(ErrorTest, LocationIsTheUnitAndTheLineOfTheCaller) {
  RunError error(kIllegalFunctionCall);
  int line = __LINE__ - 1;
  char expected[16];
  std::snprintf(expected, sizeof expected, "04FF:%04X", line);
  EXPECT_EQ(expected, error.location());  // a unit of base that the table does not name

  struct {
    const char* file;
    unsigned code;
  } cases[] = {
      {"/work/src/run/run_main.cc", 0x0101},
      {"src/netmail/message_writer.cc", 0x0303},
      {"C:\\tovan\\src\\files\\files.cc", 0x0404},
      {"src/audit/some_new_unit.cc", 0x02FF},  // not in the table: its room
      {"src/base/xfiles.cc", 0x04FF},          // a suffix is not the unit
      {"tests/tools/write_message.cc", 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(c.code, UnitCode(c.file)) << c.file;
}

TEST(ErrorTest, EveryNumberHasItsText) {
  struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"}, {6, "Overflow"},
      {7, "Out of memory"},         {53, "File not found"},
      {61, "Disk full"},            {62, "Input past end of file"},
      {67, "Too many files"},       {70, "Permission denied"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.text, ErrorText(c.number)) << c.number;
}

TEST(ErrorTest, ExplanationNamesTheFileTheReasonAndTheContext) {
  const std::string line4 = "bbsinfo.lst line 4: \"  4 x\"";
  const auto raise = [] { Fail(kDiskFull); };
  const auto refused = [] { FailWithReason(kDiskFull, "No space left on device"); };
  struct {
    const char* remark;
    std::function<void()> step;
    std::string explanation;
  } cases[] = {
      {"nothing known", raise, ""},
      {"a file", [&] { InFile("bbs.cfg", raise); }, "File: bbs.cfg"},
      {"the innermost file wins",
       [&] { InDirectory("netmail", [&] { InFile("3.msg", raise); }); }, "File: 3.msg"},
      {"a directory", [&] { InDirectory("netmail", raise); }, "Directory: netmail"},
      {"the system's reason after the file", [&] { InFile("TOVAN.LOG", refused); },
       "File: TOVAN.LOG: No space left on device"},
      {"a reason alone", refused, "No space left on device"},
      {"a context", [&] { InContext(line4, raise); }, line4},
      {"a file for a context", [&] { InContext(line4, [&] { InDirectory("netmail", raise); }); },
       "Directory: netmail, for " + line4},
      {"file, reason and context", [&] { InContext(line4, [&] { InFile("TOVAN.LOG", refused); }); },
       "File: TOVAN.LOG: No space left on device, for " + line4},
      {"an outer context goes in front of an inner one",
       [&] { InContext(line4, [&] { InContext("(3.msg is not logged)", raise); }); },
       line4 + " (3.msg is not logged)"},
      {"a detail says it all", [&] { InContext(line4, [&] { InFile("x", [] { Fail(5, "why"); }); }); },
       "why"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.explanation, Caught(c.step).Explanation()) << c.remark;
}

// The README's table of units is what the failure report's addresses mean to
// a sysop: it must list every unit of the code's table with its code.
TEST(ErrorTest, ReadmeUnitTableMatchesTheCode) {
  std::ifstream readme(TOVAN_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme) << "README.md not found";
  std::stringstream text;
  text << readme.rdbuf();
  const std::string all = text.str();
  std::map<std::string, unsigned> listed;
  const std::regex cell(R"(\| ([a-z]+/[a-z_]+\.cc) \| ([0-9A-F]{4}) )");
  for (auto it = std::sregex_iterator(all.begin(), all.end(), cell); it != std::sregex_iterator();
       ++it) {
    listed[(*it)[1]] = static_cast<unsigned>(std::stoul((*it)[2], nullptr, 16));
  }
  std::map<std::string, unsigned> code;
  for (const UnitEntry* unit = UnitTableBegin(); unit != UnitTableEnd(); ++unit)
    code[unit->path] = unit->code;
  EXPECT_EQ(code, listed);
  for (const auto& [path, number] : listed)
    EXPECT_EQ(number, UnitCode(("src/" + path).c_str())) << path;
}

// A unit that can raise a run-time error has its own code, so a report never
// shows only its room's: whoever adds one to the sources adds its row.
TEST(ErrorTest, EveryUnitThatRaisesHasItsCode) {
  std::map<std::string, unsigned> code;
  for (const UnitEntry* unit = UnitTableBegin(); unit != UnitTableEnd(); ++unit)
    code[unit->path] = unit->code;
  const std::filesystem::path src = TOVAN_SOURCE_DIR "/src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string path = entry.path().lexically_relative(src).generic_string();
    if (entry.path().extension() != ".cc" || path.ends_with("_test.cc")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    if (body.find("Fail(") != std::string::npos || body.find("Where where") != std::string::npos) {
      EXPECT_EQ(1u, code.count(path)) << path << " raises errors but has no unit code";
    }
  }
}

}  // namespace
}  // namespace tovan
