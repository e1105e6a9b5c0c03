// The history of TOVAN.LOG: its lines read back as the once-a-day match
// reads them, gathered by address over a window of days, and the report.
#include "audit/log_history.h"

#include <gtest/gtest.h>

#include <string>

namespace tovan {
namespace {

TEST(LogHistoryTest, ReadsALineAsTheOnceADayMatchDoes) {
  std::optional<LogRecord> r =
      ReadLogRecord("01-02-2027 10:40:12 Message sent to Sam at Home at 1:234/043 For:Old Recon");
  ASSERT_TRUE(r);
  EXPECT_EQ(2027, r->day.year);
  EXPECT_EQ(1, r->day.month);
  EXPECT_EQ(2, r->day.day);
  EXPECT_EQ("Sam at Home", r->name);  // a name may hold " at "
  EXPECT_EQ("1:234/043", r->address);
  EXPECT_EQ("Old Recon", r->reason);
  for (const char* line : {
           "",
           "01-02-2027 10:40:12",
           "13-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old Recon",  // no month 13
           "02-29-2026 10:40:12 Message sent to A at 1:1/1 For:Old Recon",  // no leap year
           "1-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old Recon",
           "01-02-2027 10:40:12 Mail sent to A at 1:1/1 For:Old Recon",
           "01-02-2027 10:40:12 Message sent to A at 1:1/1",
           "01-02-2027 10:40:12 Message sent to A For:Old Recon",
       })
    EXPECT_FALSE(ReadLogRecord(line)) << line;
  EXPECT_TRUE(ReadLogRecord("02-29-2028 10:40:12 Message sent to A at 1:1/1 For:Old Recon"));
}

TEST(LogHistoryTest, OneLinePerAddressMostRemindedFirst) {
  const CalendarDay today{2027, 1, 2};
  HistoryTally tally(DayNumber(today) - 29, DayNumber(today));
  for (const char* line : {
           "12-03-2026 09:00:00 Message sent to Too Old at 1:9/9 For:Old Recon",  // day 31
           "01-02-2026 09:00:00 Message sent to A Year Ago at 1:234/43 For:Old Recon",
           "12-04-2026 09:00:00 Message sent to Mok SysOp at 1:234/43 For:Old Recon",
           "12-05-2026 09:00:00 Message sent to Mok SysOp at 2:250/100 For:No Recon's",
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
  EXPECT_EQ(
      "1:234/43  Mok SysOp  4 (3 Old Recon, 1 Wrong Version)  12/04/2026-01/02/2027\n"
      "1:234/5  Mok SysOp  2 (2 Old Recon)  12/21/2026-01/01/2027\n"
      "2:250/100  Mok SysOp  1 (1 No Recon's)  12/05/2026-12/05/2026\n"
      "7 reminders to 3 addresses in the last 30 days (12/04/2026-01/02/2027), "
      "2 lines not read\n",
      tally.Report(30));
}

TEST(LogHistoryTest, NothingInTheWindowAndTextsThatActOnATerminal) {
  HistoryTally empty(DayNumber({2027, 1, 2}), DayNumber({2027, 1, 2}));
  empty.AddLine("junk");
  EXPECT_EQ("0 reminders to 0 addresses in the last 1 day (01/02/2027-01/02/2027), "
            "1 line not read\n",
            empty.Report(1));
  HistoryTally tally(DayNumber({2027, 1, 2}), DayNumber({2027, 1, 2}));
  tally.AddLine("01-02-2027 10:00:00 Message sent to \x1b[2J at 1:1/1 For:Old Recon");
  const Text report = tally.Report(1);
  EXPECT_EQ(Text::npos, report.find('\x1b')) << report;
}

TEST(LogHistoryTest, DayNumbersRunOnAcrossYears) {
  EXPECT_EQ(0, DayNumber({1970, 1, 1}));
  EXPECT_EQ(1, DayNumber({2027, 1, 1}) - DayNumber({2026, 12, 31}));
  EXPECT_EQ(366, DayNumber({2029, 1, 1}) - DayNumber({2028, 1, 1}));
}

}  // namespace
}  // namespace tovan
