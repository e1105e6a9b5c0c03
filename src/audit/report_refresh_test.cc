// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen says about the league report's refresh.
#include "audit/report_refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovan {
namespace {

ReportRefresh Refresh(int status, bool rewritten) {
  ReportRefresh refresh;
  refresh.command = "QZ bbsinfo >>NUL";
  refresh.status = status;
  refresh.rewritten = rewritten;
  // Half a minute past two in the afternoon: the minute it is in is shown.
  refresh.modified = {2026, 12, 23, 14, 5, 30, 99};
  return refresh;
}

TEST(ReportRefreshTest, TheRefusalsDetail) {
  EXPECT_EQ(
      "bbsinfo.lst was not rewritten by \"QZ bbsinfo >>NUL\" (exit status 0); it is from "
      "12/23/26 02:05 PM",
      NotRewrittenDetail(Refresh(0, false)));
  EXPECT_EQ("01/01/00 12:00 AM", FileMomentText({2000, 1, 1, 0, 0, 59, 99}));
}

TEST(ReportRefreshTest, NotesAfterTheSummary) {
  struct {
    int status;
    bool rewritten;
    std::vector<Text> notes;
  } cases[] = {
      {0, true, {}},
      {1, true, {"\"QZ bbsinfo >>NUL\" ended with exit status 1"}},
      {-2, true, {"\"QZ bbsinfo >>NUL\" ended with exit status -2"}},
      // Audited as it stood (--old-report): its age says it all.
      {0, false, {"bbsinfo.lst is from 12/23/26 02:05 PM: the refresh did not rewrite it"}},
      {1, false, {"bbsinfo.lst is from 12/23/26 02:05 PM: the refresh did not rewrite it"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.notes, RefreshNotes(Refresh(c.status, c.rewritten)))
        << c.status << " " << c.rewritten;
}

}  // namespace
}  // namespace tovan
