// SPDX-License-Identifier: GPL-2.0-or-later
// The coordinator confirmation in a real temporary game directory: the pass
// lines and their marks, the not-coordinator screen, and the errors of
// missing or short files.
#include "run/coordinator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "console/console.h"
#include "console/test_support.h"
#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

const std::string kPass1 = "Conferming that you are the LC Pass 1";
const std::string kPass2 = "Conferming that you are the LC Pass 2";
const std::string kPass3 = "Conferming that you are the LC Pass 3";
const std::string kRefusal1 = " You are not the LC as far as we are showing ";
const std::string kRefusal2 = " If this is a Mistake you need to read the Doc's ";
const std::string kRefusal3 = " came with this Program! ";

class CoordinatorTest : public PlainConsoleTest {
 protected:
  void SetUp() override {
    PlainConsoleTest::SetUp();
    ResetConsole("");  // pauses end at once
    // Where the run leaves the cursor for the confirmation.
    console().PlaceCursor(4, 1);
    console().SetColour(15);
  }

  // How a confirmation ended: "returned" (confirmed), "ended" (the
  // not-coordinator screen), or the number of the run-time error.
  // "not refreshed" for the refusal of a report the refresh left alone,
  // "refresh failed" for that of a report from a refresh that failed.
  std::string Outcome(const ReportRefresh& refresh = {}, bool oldReport = false) {
    RunSettings settings(TestSystemOs(), console());
    settings.gameCode = "MO";
    settings.refresh = refresh;
    settings.oldReport = oldReport;
    try {
      switch (ConfirmCoordinator(settings)) {
        case Confirmation::kConfirmed:
          return "returned";
        case Confirmation::kNotCoordinator:
          return "ended";
        case Confirmation::kReportNotRefreshed:
          return "not refreshed";
        case Confirmation::kRefreshFailed:
          return "refresh failed";
      }
      return "?";
    } catch (const RunError& error) {
      return std::to_string(error.number());
    }
  }

  std::string Row(int row) {
    std::string text = console().CurrentScreen().RowText(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The files of a system whose three passes hold.
  void WriteCoordinatorsFiles() {
    dir_.Write("coord.key", "");
    dir_.Write("bbs.cfg", "\r\n\r\n1:234/5\r\n");
    dir_.Write("MOnodes.dat", "\r\n\r\n1:234/5\r\n");
    dir_.Write("bbsinfo.lst", "Num BBS\r\n");
  }

  // A refusal of the report at pass 3, which has no mark: its headline in
  // light red on row 7, the detail in grey on rows 8 and 9.
  void ExpectReportRefused(const std::string& headline, const std::string& detail) {
    const Screen& screen = console().CurrentScreen();
    EXPECT_EQ(kPass2 + "  -ok", Row(5));
    EXPECT_EQ(kPass3, Row(6));
    EXPECT_EQ(headline, Row(7));
    EXPECT_EQ((Cell{static_cast<unsigned char>(headline[0]), 12, 0}), screen.At(7, 1));
    EXPECT_EQ(detail, screen.RowText(8) + Row(9));
    EXPECT_EQ(7, screen.At(8, 1).fg);
    EXPECT_EQ("", Row(10));
  }

  TestGameDir dir_;
};

TEST_F(CoordinatorTest, AllThreePasses) {
  dir_.Write("coord.key", "");  // an empty key counts
  dir_.Write("bbs.cfg", "Sysop\r\n\r\n1:234/5\r\n");
  dir_.Write("MOnodes.dat", "1\r\nHome\r\n  1:234/5  ");  // exactly three lines
  dir_.Write("bbsinfo.lst", "");  // an empty report passes; reading it comes later
  EXPECT_EQ("returned", Outcome());
  const Screen& screen = console().CurrentScreen();
  const std::string passes[] = {kPass1, kPass2, kPass3};
  for (int i = 0; i < 3; ++i) {
    int row = 4 + i;
    EXPECT_EQ(passes[i] + "  -ok", Row(row));
    EXPECT_EQ((Cell{'C', 15, 0}), screen.At(row, 1));
    for (int column = 38; column <= 42; ++column) EXPECT_EQ(10, screen.At(row, column).fg);
  }
  EXPECT_EQ("", Row(7));
  EXPECT_EQ("LC Status Confermed!", Row(8));
  EXPECT_EQ((Cell{'L', 12, 0}), screen.At(8, 1));
}

TEST_F(CoordinatorTest, FailingPassesAndErrors) {
  struct Case {
    const char* remark;
    std::map<std::string, std::string> files;  // "dir" makes a directory
    std::string outcome;
    int failedPass;  // 0: the run did not reach the refusal
    std::string why = "";  // the line under the refusal
  } cases[] = {
      {"no coord.key: the other files are not opened", {}, "ended", 1, "coord.key is missing"},
      {"a directory named coord.key", {{"coord.key", "dir"}}, "ended", 1,
       "coord.key is missing"},
      {"addresses differ in case",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n 1:234/5a\r\n"},
        {"MOnodes.dat", "\r\n\r\n1:234/5A\t\r\n"}},
       "ended",
       2,
       "bbs.cfg line 3 gives 1:234/5a, but the first entry of MOnodes.dat gives 1:234/5A"},
      {"tabs at the ends go as blanks do; the report is missing",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n\t1:234/5 \t\r\n"},
        {"MOnodes.dat", "\r\n\r\n1:234/5\r\n"}},
       "ended",
       3,
       "bbsinfo.lst is missing: the refresh command did not write it"},
      // Addresses compare by their parts (so these pass 2 and reach the
      // missing report); the refusal shows them as written.
      {"leading zeros do not count",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n1:123/001\r\n"},
        {"MOnodes.dat", "\r\n\r\n1:123/1\r\n"}},
       "ended",
       3,
       "bbsinfo.lst is missing: the refresh command did not write it"},
      {"point 0 is no point",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n1:123/1.0\r\n"},
        {"MOnodes.dat", "\r\n\r\n 01:0123/1\r\n"}},
       "ended",
       3,
       "bbsinfo.lst is missing: the refresh command did not write it"},
      {"another point",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n1:1/1.5\r\n"},
        {"MOnodes.dat", "\r\n\r\n1:1/01\r\n"}},
       "ended",
       2,
       "bbs.cfg line 3 gives 1:1/1.5, but the first entry of MOnodes.dat gives 1:1/01"},
      {"no league report",
       {{"coord.key", ""},
        {"bbs.cfg", "\r\n\r\n1:234/5\r\n"},
        {"monodes.dat", "\r\n\r\n1:234/5\r\n"}},
       "ended",
       3,
       "bbsinfo.lst is missing: the refresh command did not write it"},
      {"no bbs.cfg", {{"coord.key", ""}, {"MOnodes.dat", "\r\n\r\n1:234/5\r\n"}}, "53", 0},
      {"no node list", {{"coord.key", ""}, {"bbs.cfg", "\r\n\r\n1:234/5\r\n"}}, "53", 0},
      {"bbs.cfg of two lines",
       {{"coord.key", ""}, {"bbs.cfg", "a\r\nb\r\n"}, {"MOnodes.dat", "\r\n\r\n1:234/5\r\n"}},
       "62",
       0},
      {"node list of two lines",
       {{"coord.key", ""}, {"bbs.cfg", "\r\n\r\n1:234/5\r\n"}, {"MOnodes.dat", "\r\n1:234/5\r\n"}},
       "62",
       0},
  };
  for (const auto& c : cases) {
    TestGameDir dir;
    for (const auto& [name, bytes] : c.files) {
      if (bytes == "dir")
        std::filesystem::create_directory(dir.path() / name);
      else
        dir.Write(name, bytes);
    }
    ResetConsole("");
    console().PlaceCursor(4, 1);
    console().SetColour(15);
    EXPECT_EQ(c.outcome, Outcome()) << c.remark;
    if (c.failedPass == 0) {
      // The error comes while pass 2 reads: its text stands without a mark.
      EXPECT_EQ(kPass1 + "  -ok", Row(4)) << c.remark;
      EXPECT_EQ(kPass2, Row(5)) << c.remark;
      continue;
    }
    int failedRow = 3 + c.failedPass;
    for (int row = 4; row < failedRow; ++row) EXPECT_EQ("  -ok", Row(row).substr(37)) << c.remark;
    EXPECT_EQ("Conferming that you are the LC Pass " + std::to_string(c.failedPass), Row(failedRow))
        << c.remark;
    EXPECT_EQ(TrimRight(kRefusal1), Row(failedRow + 1)) << c.remark;
    EXPECT_EQ(TrimRight(kRefusal2), Row(failedRow + 2)) << c.remark;
    EXPECT_EQ(TrimRight(kRefusal3), Row(failedRow + 3)) << c.remark;
    EXPECT_EQ((Cell{' ', 15, 0}), console().CurrentScreen().At(failedRow + 1, 1)) << c.remark;
    EXPECT_EQ(c.why, Row(failedRow + 4)) << c.remark;
    EXPECT_EQ(7, console().CurrentScreen().At(failedRow + 4, 1).fg) << c.remark;
  }
}

// A report the refresh did not rewrite fails pass 3 with a refusal of its
// own, unless --old-report takes it as it is; a pass that fails before it
// is still the not-coordinator screen.
TEST_F(CoordinatorTest, AReportTheRefreshLeftAlone) {
  WriteCoordinatorsFiles();
  ReportRefresh stale;
  stale.command = "mok bbsinfo >>NUL";
  stale.status = 1;
  stale.rewritten = false;
  stale.modified = {2026, 12, 23, 10, 0, 30, 0};

  EXPECT_EQ("not refreshed", Outcome(stale));
  ExpectReportRefused(
      "The game did not refresh the league report; nothing was sent.",
      "bbsinfo.lst was not rewritten by \"mok bbsinfo >>NUL\" (exit status 1); it is from "
      "12/23/26 10:00 AM");

  ResetConsole("");
  console().PlaceCursor(4, 1);
  console().SetColour(15);
  EXPECT_EQ("returned", Outcome(stale, true));
  EXPECT_EQ(kPass3 + "  -ok", Row(6));
  EXPECT_EQ("LC Status Confermed!", Row(8));

  dir_.Write("MOnodes.dat", "\r\n\r\n1:234/6\r\n");
  ResetConsole("");
  console().PlaceCursor(4, 1);
  console().SetColour(15);
  EXPECT_EQ("ended", Outcome(stale));
  EXPECT_EQ(kPass2, Row(5));
}

// A refresh that rewrote the report but ended with another status than 0
// may have left it cut short: pass 3 gets no mark and nothing is sent,
// unless --old-report takes it as it is. A report not rewritten keeps its
// own refusal, whatever the status.
TEST_F(CoordinatorTest, AReportFromARefreshThatFailed) {
  WriteCoordinatorsFiles();
  ReportRefresh failed;
  failed.command = "mok bbsinfo >>NUL";
  failed.status = 1;

  EXPECT_EQ("refresh failed", Outcome(failed));
  ExpectReportRefused("The game's refresh failed; nothing was sent.",
                      "\"mok bbsinfo >>NUL\" ended with exit status 1; bbsinfo.lst was "
                      "rewritten, and may be cut short");

  for (const bool oldReport : {true, false}) {
    ResetConsole("");
    console().PlaceCursor(4, 1);
    console().SetColour(15);
    ReportRefresh refresh = failed;
    refresh.rewritten = oldReport;  // with --old-report, rewritten; without, left alone
    refresh.modified = {2026, 12, 23, 10, 0, 30, 0};
    EXPECT_EQ(oldReport ? "returned" : "not refreshed", Outcome(refresh, oldReport));
    EXPECT_EQ(oldReport ? "LC Status Confermed!"
                        : "The game did not refresh the league report; nothing was sent.",
              Row(oldReport ? 8 : 7));
  }
}

}  // namespace
}  // namespace tovan
