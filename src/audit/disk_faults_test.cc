// SPDX-License-Identifier: GPL-2.0-or-later
// What the disk holds when it refuses the log, and after a power cut at any
// step of a run: every reminder the log calls sent is in the mail directory
// whole, no message is there in part, and a refusal is reported with the
// step that met it. The faults are made by FaultOs over the real file
// system, in a temporary directory (the refusals over the memory Os too). (The writer's refusals are
// netmail/message_writer_test.cc's.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audit/activity_log.h"
#include "audit/file_names.h"
#include "audit/recon_audit.h"
#include "audit/run_settings.h"
#include "audit/test_support.h"
#include "console/console.h"
#include "console/test_support.h"
#include "files/test_support.h"
#include "netmail/message_number.h"
#include "netmail/message_writer.h"
#include "os/fault_os.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

// The name the writer gives message `number` on `os`.
std::string MessageName(Os& os, int number) {
  return std::to_string(number) + "." + MessageExtension(os);
}

// (The refusals on the system's disk and in memory under both name rules;
// the power cuts on the system's disk, whose bytes FaultOs watches.)
class DiskFaultTest : public ::testing::TestWithParam<TestDisk> {};
INSTANTIATE_TEST_SUITE_P(Disks, DiskFaultTest, TestDisks(), TestDiskName);

// A log line is there whole or not at all: a refused write leaves the log
// as it was, a refused sync leaves the line it wrote whole; a new log whose
// name cannot be put on the disk is reported as the directory's refusal.
TEST_P(DiskFaultTest, WhatEachRefusalOfTheLogLeaves) {
  const std::string before = "07-14-2023 06:00:00 Message sent to Ann at 3:3/3 For:Old Recon\r\n";
  const std::string line =
      "03-20-1997 10:00:00 Message sent to Mok SysOp at 1:234/6 For:Old Recon\r\n";
  struct Case {
    const char* remark;
    FaultStep step;
    int error;
    std::string after;
  } cases[] = {
      {"read-only", FaultStep::kOpen, kPathFileAccessError, before},
      {"disk full at the write", FaultStep::kWrite, kDiskFull, before},
      {"disk full at the sync", FaultStep::kSync, kDiskFull, before + line},
  };
  for (const Case& c : cases) {
    TestGameDir dir(GetParam());
    dir.Write("TOVAN.LOG", before);
    FaultOs os(dir.os());
    os.SetClock(ClockReading{1997, 3, 20, 10, 0, 0, 0});
    os.Refuse(c.step, 1, c.error);
    try {
      LogMessageSent(os, RecordOfNow(os, "Mok SysOp", "1:234/6", Verdict::kOldRecon));
      ADD_FAILURE() << c.remark << ": not refused";
    } catch (const RunError& error) {
      ExpectReport(error, c.error, kTovanModule, "0205:", "TOVAN.LOG", c.remark);
    }
    EXPECT_EQ(0, os.OpenFiles()) << c.remark;
    EXPECT_EQ(c.after, dir.Read("TOVAN.LOG")) << c.remark;
  }

  TestGameDir dir(GetParam());
  FaultOs os(dir.os());
  os.Refuse(FaultStep::kSyncDirectory, 1, kPathFileAccessError);
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError, [&] { PrepareActivityLog(os, false); }));
  EXPECT_EQ(std::vector<std::string>{"TOVAN.LOG"}, dir.Names());
}

// The example league, today fixed at 03/20/1997: five reminders written
// (old recons, one never received, wrong versions), one held for pickup and
// not written, and BBSes that pass.
// How a run can end at the cut: the machine stops, and the disk loses what
// was not synced; or the run alone is killed, and the disk keeps everything
// it had at that moment (a draft's hidden name too).
enum class CutEnd { kMachineStops, kRunKilled };
const char* Named(CutEnd end) {
  return end == CutEnd::kMachineStops ? "the machine stopped" : "the run killed";
}
constexpr CutEnd kCutEnds[] = {CutEnd::kMachineStops, CutEnd::kRunKilled};

class PowerCutTest : public PlainConsoleTest {
 protected:
  static constexpr ClockReading kToday{1997, 3, 20, 10, 0, 0, 0};

  static void MakeLeague(const TestTempDir& dir) {
    const fs::path example = fs::path(TOVAN_SOURCE_DIR) / "examples" / "league";
    for (const char* name : {"bbs.cfg", "TOVAN.CFG", "MOnodes.dat", "Email.dat", "HOLD.dat"})
      fs::copy_file(example / name, dir.path() / name);
    fs::create_directory(dir.path() / "netmail");
    // The number to the right of its column, the version padded to its
    // end, as the game writes them.
    auto bbs = [](const std::string& number, const std::string& name, const std::string& recon,
                  const std::string& version) {
      return ReportLine(std::string(3 - number.size(), ' ') + number, name, recon,
                        PaddedField(version, 10)) +
             "\r\n";
    };
    dir.Write("bbsinfo.lst",
              "Num BBS Name                            Last Recon                 Version\r\n" +
                  bbs("1", "The Crystal Cavern", "03/20/1997", "1.21") +
                  bbs("2", "Night Owl BBS", "02/28/1997", "1.21") +
                  bbs("3", "No Recons Recieved", "", "") +
                  bbs("4", "Lighthouse Point", "03/18/1997", "1.19") +
                  bbs("5", "Copper Kettle", "03/15/1997", "1.21") +
                  bbs("6", "Harbor Lights BBS", "02/17/1997", "1.21") +
                  bbs("7", "Pointy Hat", "03/17/1997", "1.20b") +
                  bbs("8", "Lost Signal", "03/04/1997", "1.21"));
  }

  // The audit on `os`, under the run's lock as a run holds it, until it
  // ends or the power goes; either way every file it opened has closed
  // itself.
  void Audit(FaultOs& os) {
    RunSettings settings(os, console());
    settings.gameCode = "MO";
    settings.useAddressFile = true;
    settings.useHoldList = true;
    ResetConsole("");  // no pause waits
    try {
      RunLock lock(os, kRunLockName);
      ASSERT_TRUE(lock.Held());
      AuditLeague(settings);
    } catch (const PowerCut&) {
    }
    EXPECT_EQ(0, os.OpenFiles()) << "after " << os.Steps() << " steps";
  }

  // The audit of today on `os`, the power cut after step `cut`, and the
  // disk as that end leaves it.
  void AuditCutAfter(FaultOs& os, int cut, CutEnd end) {
    os.SetClock(kToday);
    os.CutPowerAfter(cut);
    Audit(os);
    if (end == CutEnd::kMachineStops) os.DropUnsynced();
  }

  // A log line with blanks for its time of day, "HH:MM:SS" after the date.
  static std::string WithoutTimeOfDay(std::string line) {
    if (line.size() >= 19) line.replace(11, 8, 8, ' ');
    return line;
  }

  // A message with blanks for the time of day in its header's date, "dd mmm
  // yy  HH:MM:SS".
  static std::string WithoutTimeOfWriting(std::string message) {
    if (message.size() >= kHeaderSize) message.replace(kDateTimeOffset + 11, 8, 8, ' ');
    return message;
  }

  static std::vector<std::string> LogLines(const TestTempDir& dir) {
    std::vector<std::string> lines;
    std::string log = dir.Read("TOVAN.LOG");
    for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(log.substr(start, end - start));
    return lines;
  }

  // What the run without a cut wrote: its messages (2.msg, 3.msg, ...) and
  // its log lines, and the steps it took.
  struct WholeRun {
    std::vector<std::string> messages;
    std::vector<std::string> logLines;
    int steps = 0;
    std::vector<std::string> trail;  // each step's kind and name
    int hiddenDrafts = 0;  // drafts opened under a hidden name
  };
  WholeRun RunWithoutCut() {
    WholeRun whole;
    TestGameDir dir;
    MakeLeague(dir);
    FaultOs os(TestSystemOs());
    os.SetClock(kToday);
    Audit(os);
    whole.steps = os.Steps();
    whole.trail = os.Trail();
    whole.hiddenDrafts = os.HiddenDrafts();
    for (int number = 2; fs::exists(dir.path() / "netmail" / MessageName(os, number)); ++number)
      whole.messages.push_back(dir.Read("netmail/" + MessageName(os, number)));
    whole.logLines = LogLines(dir);
    return whole;
  }

  // The walks run on the drafts this system gives, and once more where the
  // file system cannot hold a file without a name, each draft under a hidden
  // name: TOVAN_DRAFTS ("unnamed", "hidden") says which the run is meant to
  // meet.
  static void ExpectDraftsAsWanted(const WholeRun& whole) {
    const char* wanted = std::getenv("TOVAN_DRAFTS");
    if (!wanted) return;
    const int hidden = std::string(wanted) == "hidden" ? static_cast<int>(whole.messages.size()) : 0;
    ASSERT_EQ(hidden, whole.hiddenDrafts) << "TOVAN_DRAFTS=" << wanted;
  }

  // After the power went at `cut` and the disk lost what was not synced:
  // each log line is the whole run's and names its message, whole, and every
  // message there is whole.
  static void ExpectWholeAfterCut(const TestTempDir& dir, Os& os, int cut, const WholeRun& whole) {
    const std::vector<std::string>& messages = whole.messages;
    const std::vector<std::string> logged = LogLines(dir);
    ASSERT_LE(logged.size(), whole.logLines.size()) << "cut after step " << cut;
    for (size_t i = 0; i < logged.size(); ++i) {
      EXPECT_EQ(whole.logLines[i], logged[i]) << "cut after step " << cut;
      const std::string message =
          dir.Read("netmail/" + MessageName(os, static_cast<int>(i) + 2));
      EXPECT_TRUE(messages[i] == message)
          << "cut after step " << cut << ": the message of log line " << i + 1 << " has "
          << message.size() << " of its " << messages[i].size() << " bytes";
    }
    for (const std::string& name : dir.Names("netmail")) {
      if (name == ".gitkeep" || IsHiddenDraftName(name)) continue;
      const int number = std::stoi(name);
      ASSERT_LT(static_cast<size_t>(number - 2), messages.size()) << name;
      const std::string message = dir.Read("netmail/" + name);
      EXPECT_TRUE(messages[static_cast<size_t>(number - 2)] == message)
          << "cut after step " << cut << ": " << name << " has " << message.size() << " of its "
          << messages[static_cast<size_t>(number - 2)].size() << " bytes";
    }
  }
};

// The steps the walk cuts after include the locks, which decide what another
// run may do meanwhile: the run's lock is the first step and its release the
// last, and every write and sync of the log is made under the log's lock.
TEST_F(PowerCutTest, TheRunsStepsStandUnderTheirLocks) {
  const WholeRun whole = RunWithoutCut();
  const std::vector<std::string>& trail = whole.trail;
  ASSERT_EQ(static_cast<size_t>(whole.steps), trail.size());
  ASSERT_FALSE(trail.empty());
  EXPECT_EQ("lock TOVAN.LCK", trail.front());
  EXPECT_EQ("unlock TOVAN.LCK", trail.back());
  bool logLocked = false;
  int logLocks = 0;
  for (const std::string& step : trail) {
    if (step == "lock TOVAN.LOG") {
      EXPECT_FALSE(logLocked) << "the log locked twice";
      logLocked = true;
      ++logLocks;
    } else if (step == "unlock TOVAN.LOG") {
      EXPECT_TRUE(logLocked) << "the log unlocked without its lock";
      logLocked = false;
    } else if (step == "write TOVAN.LOG" || step == "sync TOVAN.LOG") {
      EXPECT_TRUE(logLocked) << step << " without the log's lock";
    }
  }
  EXPECT_EQ(static_cast<int>(whole.logLines.size()), logLocks) << "one lock for each line";
}

// The walk: a power cut after each step of the run in turn, and either end.
// After every one, each line of the log names a message that is in the mail
// directory whole (the one with its place in the run, byte for byte as the
// run without a cut wrote it), and every message there is whole; besides
// them there may be a draft under its hidden name, no message.
TEST_F(PowerCutTest, EveryLoggedReminderIsOnTheDiskWhole) {
  const WholeRun whole = RunWithoutCut();
  ASSERT_EQ(5u, whole.messages.size());
  ASSERT_EQ(whole.messages.size(), whole.logLines.size());
  ASSERT_NO_FATAL_FAILURE(ExpectDraftsAsWanted(whole));

  for (int cut = 0; cut <= whole.steps; ++cut) {
    for (CutEnd end : kCutEnds) {
      TestGameDir dir;
      MakeLeague(dir);
      FaultOs os(TestSystemOs());
      AuditCutAfter(os, cut, end);
      EXPECT_EQ(cut < whole.steps, os.PowerWasCut()) << "cut after step " << cut;
      SCOPED_TRACE(Named(end));
      SCOPED_TRACE(cut > 0 ? "the last step taken: " + whole.trail[static_cast<size_t>(cut - 1)]
                           : "no step taken");
      ASSERT_NO_FATAL_FAILURE(ExpectWholeAfterCut(dir, os, cut, whole));
    }
  }
}

// The same walk, each cut followed by a run of the same day an hour and a
// half later: together the two runs write every reminder once, and log it
// once, whatever step the cut came after and however it ended. A message
// that the cut left without its log line is found by the second run, which
// logs it and writes it no second time; a draft the cut left under its
// hidden name is removed by the second run, and named after its summary.
TEST_F(PowerCutTest, EveryReminderOnceAfterACutAndARerun) {
  WholeRun whole = RunWithoutCut();
  ASSERT_EQ(5u, whole.messages.size());
  ASSERT_NO_FATAL_FAILURE(ExpectDraftsAsWanted(whole));
  for (std::string& message : whole.messages) message = WithoutTimeOfWriting(message);
  std::sort(whole.messages.begin(), whole.messages.end());
  std::vector<std::string> wholeLines;
  for (const std::string& line : whole.logLines) wholeLines.push_back(WithoutTimeOfDay(line));
  std::sort(wholeLines.begin(), wholeLines.end());
  constexpr ClockReading kLater{1997, 3, 20, 11, 30, 0, 0};

  int draftsLeft = 0;
  for (int cut = 0; cut <= whole.steps; ++cut) {
    for (CutEnd end : kCutEnds) {
      SCOPED_TRACE(Named(end));
      TestGameDir dir;
      MakeLeague(dir);
      {
        FaultOs os(TestSystemOs());
        AuditCutAfter(os, cut, end);
      }
      // What the run left was written at the time its clock said.
      std::vector<std::string> drafts;
      for (const std::string& name : dir.Names("netmail")) {
        SetModifiedAt(dir.path() / "netmail" / name, kToday);
        if (IsHiddenDraftName(name))
          drafts.push_back("netmail" + std::string(1, TestSystemOs().PathSeparator()) + name);
      }
      draftsLeft += static_cast<int>(drafts.size());
      FaultOs os(TestSystemOs());
      os.SetClock(kLater);
      Audit(os);
      std::vector<std::string> messages;
      for (const std::string& name : dir.Names("netmail")) {
        EXPECT_FALSE(IsHiddenDraftName(name)) << "cut after step " << cut << ": " << name;
        if (name != ".gitkeep")
          messages.push_back(WithoutTimeOfWriting(dir.Read("netmail/" + name)));
      }
      std::sort(messages.begin(), messages.end());
      std::vector<std::string> logged;
      for (const std::string& line : LogLines(dir)) logged.push_back(WithoutTimeOfDay(line));
      std::sort(logged.begin(), logged.end());
      EXPECT_TRUE(whole.messages == messages)
          << "cut after step " << cut << ": " << messages.size() << " messages";
      EXPECT_EQ(wholeLines, logged) << "cut after step " << cut;
      console().Stop();
      const std::string shown = CapturedPlainOutput();
      for (const std::string& draft : drafts)
        EXPECT_NE(std::string::npos, shown.find(draft + ", left by an earlier run, removed"))
            << "cut after step " << cut << ": " << draft << " not named in\n"
            << shown;
    }
  }
  // On the path of hidden drafts the walk meets them: a run killed between
  // opening a draft and publishing it leaves one.
  if (whole.hiddenDrafts > 0) {
    EXPECT_GT(draftsLeft, 0);
  }
}

}  // namespace
}  // namespace tovan
