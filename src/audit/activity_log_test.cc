// SPDX-License-Identifier: GPL-2.0-or-later
// The log's records written and read back, the lines every reader cuts
// the log into, the append to TOVAN.LOG, and today's reminders read back.
#include "audit/activity_log.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.h"
#include "files/files.h"
#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

// The tests that read and write files, on the system's disk and in memory
// under both name rules.
class ActivityLogTestOnDisks : public ::testing::TestWithParam<TestDisk> {};
INSTANTIATE_TEST_SUITE_P(Disks, ActivityLogTestOnDisks, TestDisks(), TestDiskName);

// A record's line, and the record read back from it: whatever the name
// holds, the address and the reason come back as written.
TEST(ActivityLogTest, RecordsWrittenAndReadBack) {
  struct Case {
    LogRecord record;
    std::string line;
  } cases[] = {
      {{{2023, 7, 14}, "15:04:05", "Mok SysOp", "1:234/5", Verdict::kOldRecon},
       "07-14-2023 15:04:05 Message sent to Mok SysOp at 1:234/5 For:Old Recon\r\n"},
      {{{2023, 7, 14}, "15:04:05", "", "1:234/5", Verdict::kNoRecon},
       "07-14-2023 15:04:05 Message sent to  at 1:234/5 For:No Recon's\r\n"},
      {{{2028, 2, 29}, "00:00:00", "  Bob at Home ", "2:250/100.5", Verdict::kWrongVersion},
       "02-29-2028 00:00:00 Message sent to   Bob at Home  at 2:250/100.5 For:Wrong Version\r\n"},
      {{{1997, 3, 20}, "23:59:59", "Eve For: Now", "1:1/1", Verdict::kOldRecon},
       "03-20-1997 23:59:59 Message sent to Eve For: Now at 1:1/1 For:Old Recon\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.line, LogLineText(c.record));
    std::optional<LogRecord> r = ReadLogRecord(c.line.substr(0, c.line.size() - 2));
    ASSERT_TRUE(r) << c.line;
    EXPECT_EQ(c.record.day.year, r->day.year) << c.line;
    EXPECT_EQ(c.record.day.month, r->day.month) << c.line;
    EXPECT_EQ(c.record.day.day, r->day.day) << c.line;
    EXPECT_EQ(c.record.time, r->time) << c.line;
    EXPECT_EQ(c.record.name, r->name) << c.line;
    EXPECT_EQ(c.record.address, r->address) << c.line;
    EXPECT_EQ(c.record.reason, r->reason) << c.line;
  }
  // Blanks before "Message" and after the reason are passed over.
  std::optional<LogRecord> r =
      ReadLogRecord("07-14-2023 06:00:01   Message sent to A at 1:1/1 For:Old Recon  ");
  ASSERT_TRUE(r);
  EXPECT_EQ("A", r->name);
  EXPECT_EQ(Verdict::kOldRecon, r->reason);
  // An empty name with one blank between "to" and "at" (a line edited by
  // hand): the " at " begins on the blank that ends "sent to ".
  r = ReadLogRecord("07-14-2023 06:00:01 Message sent to at 1:1/1 For:No Recon's");
  ASSERT_TRUE(r);
  EXPECT_EQ("", r->name);
  EXPECT_EQ("1:1/1", r->address);
  EXPECT_EQ(Verdict::kNoRecon, r->reason);
  // Blanks before the reason are passed over too, and the last " For:"
  // gives it.
  r = ReadLogRecord(
      "07-14-2023 06:00:01 Message sent to A at 1:1/1 For:Old Recon For:  No Recon's");
  ASSERT_TRUE(r);
  EXPECT_EQ("1:1/1 For:Old Recon", r->address);
  EXPECT_EQ(Verdict::kNoRecon, r->reason);
  for (const char* line : {
           "",
           "01-02-2027 10:40:12",
           "13-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old Recon",  // no month 13
           "02-29-2026 10:40:12 Message sent to A at 1:1/1 For:Old Recon",  // no leap year
           "1-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old Recon",
           "01-02-2027 10:40:12 Mail sent to A at 1:1/1 For:Old Recon",
           "01-02-2027 10:40:12 Message sent to A at 1:1/1",
           "01-02-2027 10:40:12 Message sent to A For:Old Recon",
           "01-02-2027 10:40:12 Message sent to  For:Old Recon",
           "01-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old recon",  // none of the three
           "01-02-2027 10:40:12 Message sent to A at 1:1/1 For:",
           "01-02-2027 10:40:12 Message sent to A at 1:1/1 For:Old Recon For:x",
       })
    EXPECT_FALSE(ReadLogRecord(line)) << line;
}

// The one rule every reader of the log cuts it by, fed the bytes whole and
// one at a time (a block may end anywhere, inside a CR LF or the mark too).
TEST(ActivityLogTest, LinesAsEveryReaderCutsThem) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
      {"a\r\r\n\n", {"a", "", ""}},
      {"a\x1A\r\n\x1A\x1A" "b\r\n", {"a", "b"}},  // a Ctrl-Z anywhere is passed over
      {"a\r\x1A\nb", {"a", "", "b"}},                   // and parts a CR from its LF
      {std::string("a\0b\r\0\n", 6), {"ab", ""}},
      {std::string("\0ab\r\ncd\r\n", 9), {"ab", "cd"}},  // a copied line, then one in place
      {"last without its end", {"last without its end"}},
      {std::string("a\r\n\x1A\0", 5), {"a"}},  // nothing left of a last line
      {"\xEF\xBB\xBF" "a\r\n\xEF\xBB\xBF" "b\r\n", {"a", "\xEF\xBB\xBF" "b"}},
      {"\xEF\xBB" "a\n", {"\xEF\xBB" "a"}},            // no mark: the bytes are text
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xEF\xBB\xBF", {}},
  };
  for (const Case& c : cases) {
    for (bool bytewise : {false, true}) {
      std::vector<std::string> lines;
      LogLineCutter cutter([&](std::string_view line) { lines.emplace_back(line); });
      if (bytewise) {
        for (char b : c.bytes) cutter.Take(&b, 1);
      } else {
        cutter.Take(c.bytes.data(), c.bytes.size());
      }
      cutter.End();
      EXPECT_EQ(c.lines, lines) << ::testing::PrintToString(c.bytes) << " bytewise " << bytewise;
    }
  }
}

const std::regex kLine(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d Message sent to (.*) For:(.*)\r\n)");

TEST_P(ActivityLogTestOnDisks, LogMessageSentAppends) {
  struct Case {
    const char* remark;
    std::string before;  // the log's bytes before, or "-" for no log
    std::string kept;    // what of them stays in front of the new line
    std::string after;   // what stays behind it
  } cases[] = {
      {"no log yet", "-", "", ""},
      {"an existing log keeps its bytes", "old line\r\n", "old line\r\n", ""},
      // Part of a line, as a killed run's write leaves it, or a line edited
      // by hand: ended first, so that the new line is read back.
      {"a last line without line end is ended", "07-14-2023 15:04:05 Message se",
       "07-14-2023 15:04:05 Message se\r\n", ""},
      {"a line ended by CR alone is ended", "old\r", "old\r", ""},
      {"a Ctrl-Z near the end is written over", "old\r\n\x1A", "old\r\n", ""},
      {"a Ctrl-Z after a line without line end", "old\x1A", "old\r\n", ""},
      {"only as far as the line reaches",
       "old\r\n\x1A" + std::string(80, 'z'), "old\r\n", std::string(9, 'z')},
      {"a Ctrl-Z further back than 128 bytes stays",
       "a\x1A" + std::string(130, 'b'), "a\x1A" + std::string(130, 'b') + "\r\n", ""},
  };
  for (const auto& c : cases) {
    TestGameDir dir(GetParam());
    if (c.before != "-") dir.Write("tovan.log", c.before);
    LogMessageSent(dir.os(), RecordOfNow(dir.os(), "Mok SysOp", "1:234/5",
                                            Verdict::kOldRecon));
    std::string log = dir.Read(c.before == "-" ? "TOVAN.LOG" : "tovan.log");
    ASSERT_GE(log.size(), c.kept.size() + c.after.size()) << c.remark;
    EXPECT_EQ(c.kept, log.substr(0, c.kept.size())) << c.remark;
    std::string line = log.substr(c.kept.size(), log.size() - c.kept.size() - c.after.size());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kLine)) << c.remark << ": " << line;
    EXPECT_EQ("Mok SysOp at 1:234/5", m[1].str());
    EXPECT_EQ("Old Recon", m[2].str());
    EXPECT_EQ(c.after, log.substr(log.size() - c.after.size())) << c.remark;
  }
}

// What a second run of the day learns from the log: each line of today once,
// by its address and reason, so that two BBSes sharing both are told apart
// by count, and whoever the line names at the address, matched by its parts.
// Only today counts: the same month and day of another year are other days.
TEST_P(ActivityLogTestOnDisks, RemindersOfTheDay) {
  const CalendarDay today{2023, 7, 14};
  constexpr Verdict kNo = Verdict::kNoRecon, kOld = Verdict::kOldRecon,
                      kVersion = Verdict::kWrongVersion;
  TestGameDir dir(GetParam());
  EXPECT_FALSE(ReadRemindersOf(dir.os(), today).Take("1:1/1", kOld));
  dir.Write("tovan.log",
            "\xEF\xBB\xBF"
            "07-13-2023 23:59:59 Message sent to Mok SysOp at 1:1/1 For:No Recon's\r\n"
            "07-14-2022 12:00:00 Message sent to Mok SysOp at 6:6/6 For:Old Recon\r\n"
            "07-14-2024 12:00:00 Message sent to Mok SysOp at 6:6/6 For:Old Recon\r\n"
            "07-14-2023 06:00:00 Message sent to Mok SysOp at 1:1/1 For:Old Recon\r\n"
            "07-14-2023 06:00:01 Message sent to Mok SysOp at 1:1/1 For:Old Recon  \n"
            "07-14-2023 06:00:02 Message sent to   Joe at 2:2/2 For:Wrong Version\r\n"
            "07-14-2023 06:00:02 Message sent to Bob at Home at 4:4/4 For:No Recon's\r\n"
            "07-14-2023 junk\r\n"
            "07-14-2023 06:00:03 Message sent to Cut\r\n\x1A" + std::string(130, 'x') + "\r\n" +
                "07-14-2023 06:00:04 Message sent to Ann at 3:3/3 For:Old Recon\r\n"
                "07-14-2023 06:00:05 Message sent to Eve at 1:234/043 For:Old Recon\r\n"
                "07-14-2023 06:00:06 Message sent to Max at 5:5/5.0 For:No Recon's\r\n"
                "07-14-2023 06:00:07 Message sent to Kim at 7:7/7 For:Old Recon");
  LoggedReminders logged = ReadRemindersOf(dir.os(), today);
  EXPECT_FALSE(logged.Take("1:1/1", kNo));   // yesterday's
  EXPECT_FALSE(logged.Take("6:6/6", kOld));  // today's date, another year
  EXPECT_TRUE(logged.Take("1:1/1", kOld));   // behind a byte-order mark
  EXPECT_TRUE(logged.Take("1:1/1", kOld));
  EXPECT_FALSE(logged.Take("1:1/1", kOld));
  EXPECT_TRUE(logged.Take("2:2/2", kVersion));
  EXPECT_TRUE(logged.Take("4:4/4", kNo));        // " at " in the name
  EXPECT_FALSE(logged.Take("1:1/1", kVersion));  // another reason
  EXPECT_FALSE(logged.Take("1:1/2", kOld));      // another address
  EXPECT_TRUE(logged.Take("3:3/3", kOld));       // behind a Ctrl-Z
  EXPECT_TRUE(logged.Take("7:7/7", kOld));       // the last line, without its end
  // Addresses by their parts: leading zeros and point 0 do not count.
  EXPECT_FALSE(logged.Take("1:234/43.1", kOld));
  EXPECT_TRUE(logged.Take("1:234/43", kOld));
  EXPECT_FALSE(logged.Take("1:234/043", kOld));  // taken
  EXPECT_TRUE(logged.Take("05:5/005", kNo));
}

// Over a window of days: today and the days before it, across the turn of
// the year, each line counted once; a reminder tells the day of its latest
// line, and today's lines are told apart for the messages found.
TEST_P(ActivityLogTestOnDisks, RemindersOfTheLastDays) {
  const CalendarDay today{2027, 1, 2};
  constexpr Verdict kNo = Verdict::kNoRecon, kOld = Verdict::kOldRecon;
  TestGameDir dir(GetParam());
  dir.Write("TOVAN.LOG",
            "12-25-2026 06:00:00 Message sent to A at 1:1/1 For:Old Recon\r\n"   // 8 days ago
            "12-26-2026 06:00:00 Message sent to A at 1:1/2 For:Old Recon\r\n"   // 7 days ago
            "12-27-2026 06:00:00 Message sent to A at 1:1/3 For:Old Recon\r\n"   // 6 days ago
            "12-30-2026 06:00:00 Message sent to A at 1:1/1 For:Old Recon\r\n"   // 3 days ago
            "12-29-2026 06:00:00 Message sent to A at 1:1/1 For:Old Recon\r\n"   // 4, after it
            "01-02-2026 06:00:00 Message sent to A at 1:1/4 For:Old Recon\r\n"   // a year ago
            "01-03-2027 06:00:00 Message sent to A at 1:1/5 For:Old Recon\r\n"   // tomorrow
            "01-02-2027 06:00:00 Message sent to A at 1:1/6 For:No Recon's\r\n"
            "12-31-2026 06:00:00 Message sent to A at 1:1/6 For:No Recon's\r\n"
            "01-02-2027 07:00:00 Message sent to A at 1:1/06 For:No Recon's\r\n");
  auto day = [](const std::optional<CalendarDay>& d) {
    return d ? SlashDayText(*d) : std::string("none");
  };
  LoggedReminders week = ReadRemindersOf(dir.os(), today, 7);
  EXPECT_EQ("12/30/2026", day(week.Take("1:1/1", kOld)));
  EXPECT_EQ("12/30/2026", day(week.Take("1:1/1", kOld)));  // the latest line's day
  EXPECT_EQ("none", day(week.Take("1:1/1", kOld)));        // 8 days ago is out
  EXPECT_EQ("none", day(week.Take("1:1/2", kOld)));
  EXPECT_EQ("12/27/2026", day(week.Take("1:1/3", kOld)));
  EXPECT_EQ("none", day(week.Take("1:1/4", kOld)));
  EXPECT_EQ("none", day(week.Take("1:1/5", kOld)));
  EXPECT_EQ("none", day(week.Take("1:1/6", kOld)));
  ASSERT_EQ(1u, week.LinesOfToday().size());
  EXPECT_EQ(KeyOf("1:1/6", kNo), week.LinesOfToday()[0].key);
  EXPECT_EQ(2, week.LinesOfToday()[0].count);  // today's two, not the one before
  for (int taken = 0; taken < 3; ++taken)
    EXPECT_EQ("01/02/2027", day(week.Take("1:1/6", kNo))) << taken;
  EXPECT_EQ("none", day(week.Take("1:1/6", kNo)));
  EXPECT_EQ(2, week.LinesOfToday()[0].count);  // taken or not

  LoggedReminders oneDay = ReadRemindersOf(dir.os(), today, 1);
  EXPECT_FALSE(oneDay.Take("1:1/1", kOld));
  EXPECT_TRUE(oneDay.Take("1:1/6", kNo));
  EXPECT_TRUE(oneDay.Take("1:1/6", kNo));
  EXPECT_FALSE(oneDay.Take("1:1/6", kNo));
  LoggedReminders year = ReadRemindersOf(dir.os(), today, 365);
  EXPECT_EQ("none", day(year.Take("1:1/4", kOld)));  // 365 days ago: the 366th day
  for (int taken = 0; taken < 3; ++taken) EXPECT_TRUE(year.Take("1:1/1", kOld)) << taken;
  EXPECT_FALSE(year.Take("1:1/1", kOld));
}

TEST_P(ActivityLogTestOnDisks, PreparingTheLog) {
  {
    TestGameDir dir(GetParam());
    PrepareActivityLog(dir.os(), true);  // a dry run creates nothing
    EXPECT_FALSE(RegularFileExists(dir.os(), "TOVAN.LOG"));
    PrepareActivityLog(dir.os(), false);
    EXPECT_EQ("", dir.Read("TOVAN.LOG"));
  }
  {
    TestGameDir dir(GetParam());
    dir.Write("TOVAN.LOG", "kept\r\n");
    dir.MakeReadOnly("TOVAN.LOG");
    for (bool dryRun : {true, false})
      EXPECT_TRUE(RunErrorIs(kPathFileAccessError,
                             [&] { PrepareActivityLog(dir.os(), dryRun); }));
    EXPECT_EQ("kept\r\n", dir.Read("TOVAN.LOG"));
  }
}

}  // namespace
}  // namespace tovan
