// SPDX-License-Identifier: GPL-2.0-or-later
// The history of TOVAN.LOG: its records gathered by address over a window
// of days, and the report.
#include "audit/log_history.h"

#include <gtest/gtest.h>

#include <string>

namespace tovan {
namespace {

TEST(LogHistoryTest, OneLinePerAddressMostRemindedFirst) {
  const CalendarDay today{2027, 1, 2};
  // Both ends of the window count, so 30 days reach back to today minus 29, which is 12/04/2026.
  HistoryTally tally(DayNumber(today) - 29, DayNumber(today));
  // The first line and the one to Tomorrow lie one day outside the window on either side, and A
  // Year Ago shares today's month and day, so only its year keeps it out. 1:234/43, 1:234/043 and
  // 1:234/43.0 have the same parts and make one entry of 4. Three lines are no record: the one
  // with reason Late, the one edited by hand and the one without an address. The blank line is not
  // counted.
  for (const char* line : {
           "12-03-2026 09:00:00 Message sent to Too Old at 1:9/9 For:Old Recon",  // day 31
           "01-02-2026 09:00:00 Message sent to A Year Ago at 1:234/43 For:Old Recon",
           "12-04-2026 09:00:00 Message sent to Mok SysOp at 1:234/43 For:Old Recon",
           "12-05-2026 09:00:00 Message sent to Mok SysOp at 2:250/100 For:No Recon's",
           "12-06-2026 09:00:00 Message sent to Mok SysOp at 2:250/100 For:Late",
           "12-20-2026 09:00:00 Message sent to Mok SysOp at 1:234/043 For:Wrong Version",
           "edited by hand",
           "",
           "12-21-2026 09:00:00 Message sent to Mok SysOp at 1:234/5 For:Old Recon",
           "01-01-2027 09:00:00 Message sent to Mok SysOp at 1:234/5 For:Old Recon",
           "01-02-2027 09:00:00 Message sent to Dana at 1:234/43.0 For:Old Recon",
           "01-02-2027 10:00:00 Message sent to Mok SysOp at 1:234/43 For:Old Recon",
           "01-03-2027 09:00:00 Message sent to Tomorrow at 1:9/9 For:Old Recon",
           "01-02-2027 10:00:00 Message sent to  For:Old Recon",
       })
    tally.AddLine(line);
  // The counts 4, 2 and 1 set the order and add up to the 7 of the total. Dana gives way to the
  // name on the later line of the same day.
  EXPECT_EQ(
      "1:234/43  Mok SysOp  4 (3 Old Recon, 1 Wrong Version)  12/04/2026-01/02/2027\n"
      "1:234/5  Mok SysOp  2 (2 Old Recon)  12/21/2026-01/01/2027\n"
      "2:250/100  Mok SysOp  1 (1 No Recon's)  12/05/2026-12/05/2026\n"
      "7 reminders to 3 addresses in the last 30 days (12/04/2026-01/02/2027), "
      "3 lines not read\n",
      tally.Report(30));
}

// Of recipients reminded as often, addresses come first, in the order of
// their parts (1:99 before 1:234, though not in byte order), then the
// texts that are no address, in byte order.
TEST(LogHistoryTest, TiesInTheOrderOfTheAddresses) {
  const CalendarDay today{2027, 1, 2};
  HistoryTally tally(DayNumber(today), DayNumber(today));
  // One reminder each, so the count cannot settle the order, and given unsorted, so the order of
  // reading cannot pass for it.
  for (const char* address : {"Zed", "2:250/100", "1:234/5", "Abc", "1:99/1.2", "1:99/1"})
    tally.AddLine("01-02-2027 09:00:00 Message sent to X at " + std::string(address) +
                  " For:Old Recon");
  EXPECT_EQ(
      "1:99/1  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "1:99/1.2  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "1:234/5  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "2:250/100  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "Abc  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "Zed  X  1 (1 Old Recon)  01/02/2027-01/02/2027\n"
      "6 reminders to 6 addresses in the last 1 day (01/02/2027-01/02/2027)\n",
      tally.Report(1));
}

TEST(LogHistoryTest, NothingInTheWindowAndTextsThatActOnATerminal) {
  HistoryTally empty(DayNumber({2027, 1, 2}), DayNumber({2027, 1, 2}));
  // Without a date to place it in the window, the line still counts as not read.
  empty.AddLine("junk");
  EXPECT_EQ("0 reminders to 0 addresses in the last 1 day (01/02/2027-01/02/2027), "
            "1 line not read\n",
            empty.Report(1));
  HistoryTally tally(DayNumber({2027, 1, 2}), DayNumber({2027, 1, 2}));
  tally.AddLine("01-02-2027 10:00:00 Message sent to \x1b[2J at 1:1/1 For:Old Recon");
  const Text report = tally.Report(1);
  // Only the raw escape byte is looked for, not what the report shows in its place.
  EXPECT_EQ(Text::npos, report.find('\x1b')) << report;
}

}  // namespace
}  // namespace tovan
