// The log line's layout and the append to TOVAN.LOG.
#include "audit/activity_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "files/files.h"
#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

TEST(ActivityLogTest, LogLineText) {
  struct Case {
    std::string recipient, reason, line;
  } cases[] = {
      {"Mok SysOp at 1:234/5", "Old Recon",
       "07-14-2023 15:04:05 Message sent to Mok SysOp at 1:234/5 For:Old Recon\r\n"},
      {"", "No Recon's", "07-14-2023 15:04:05 Message sent to  For:No Recon's\r\n"},
      {"  Joe at 1:1/1", "Wrong Version  ",
       "07-14-2023 15:04:05 Message sent to   Joe at 1:1/1 For:Wrong Version\r\n"},
      {"x", "", "07-14-2023 15:04:05 Message sent to x For:\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.line, LogLineText("07-14-2023", "15:04:05", c.recipient, c.reason)) << c.line;
}

const std::regex kLine(R"(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d Message sent to (.*) For:(.*)\r\n)");

TEST(ActivityLogTest, LogMessageSentAppends) {
  struct Case {
    const char* remark;
    std::string before;  // the log's bytes before, or "-" for no log
    std::string kept;    // what of them stays in front of the new line
    std::string after;   // what stays behind it
  } cases[] = {
      {"no log yet", "-", "", ""},
      {"an existing log keeps its bytes", "old line\r\n", "old line\r\n", ""},
      {"a last line without line end is joined", "old", "old", ""},
      {"a Ctrl-Z near the end is written over", "old\r\n\x1A", "old\r\n", ""},
      {"only as far as the line reaches",
       "old\r\n\x1A" + std::string(80, 'z'), "old\r\n", std::string(9, 'z')},
      {"a Ctrl-Z further back than 128 bytes stays",
       "a\x1A" + std::string(130, 'b'), "a\x1A" + std::string(130, 'b'), ""},
  };
  for (const auto& c : cases) {
    TestGameDir dir;
    if (c.before != "-") dir.Write("tovan.log", c.before);
    LogMessageSent(TestSystemOs(), dir.files(), "Mok SysOp at 1:234/5", "Old Recon");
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
TEST(ActivityLogTest, RemindersOfTheDay) {
  TestGameDir dir;
  EXPECT_FALSE(
      ReadRemindersOf(TestSystemOs(), dir.files(), {2023, 7, 14}).Take("1:1/1", "Old Recon"));
  dir.Write("tovan.log",
            "07-13-2023 23:59:59 Message sent to Mok SysOp at 1:1/1 For:No Recon's\r\n"
            "07-14-2023 06:00:00 Message sent to Mok SysOp at 1:1/1 For:Old Recon\r\n"
            "07-14-2023 06:00:01 Message sent to Mok SysOp at 1:1/1 For:Old Recon  \n"
            "07-14-2023 06:00:02 Message sent to   Joe at 2:2/2 For:Wrong Version\r\n"
            "07-14-2023 06:00:02 Message sent to Bob at Home at 4:4/4 For:No Recon's\r\n"
            "07-14-2023 junk\r\n"
            "07-14-2023 06:00:03 Message sent to Cut\r\n\x1A" + std::string(130, 'x') + "\r\n" +
                "07-14-2023 06:00:04 Message sent to Ann at 3:3/3 For:Old Recon\r\n"
                "07-14-2023 06:00:05 Message sent to Eve at 1:234/043 For:Old Recon\r\n"
                "07-14-2023 06:00:06 Message sent to Max at 5:5/5.0 For:No Recon's\r\n");
  LoggedReminders logged = ReadRemindersOf(TestSystemOs(), dir.files(), {2023, 7, 14});
  EXPECT_FALSE(logged.Take("1:1/1", "No Recon's"));  // yesterday's
  EXPECT_TRUE(logged.Take("1:1/1", "Old Recon"));
  EXPECT_TRUE(logged.Take("1:1/1", "Old Recon"));
  EXPECT_FALSE(logged.Take("1:1/1", "Old Recon"));
  EXPECT_TRUE(logged.Take("2:2/2", "Wrong Version"));
  EXPECT_TRUE(logged.Take("4:4/4", "No Recon's"));     // " at " in the name
  EXPECT_FALSE(logged.Take("1:1/1", "Wrong Version"));  // another reason
  EXPECT_FALSE(logged.Take("1:1/2", "Old Recon"));      // another address
  EXPECT_TRUE(logged.Take("3:3/3", "Old Recon"));       // behind a Ctrl-Z
  // Addresses by their parts: leading zeros and point 0 do not count.
  EXPECT_FALSE(logged.Take("1:234/43.1", "Old Recon"));
  EXPECT_TRUE(logged.Take("1:234/43", "Old Recon"));
  EXPECT_FALSE(logged.Take("1:234/043", "Old Recon"));  // taken
  EXPECT_TRUE(logged.Take("05:5/005", "No Recon's"));
}

TEST(ActivityLogTest, PreparingTheLog) {
  {
    TestGameDir dir;
    PrepareActivityLog(TestSystemOs(), dir.files(), true);  // a dry run creates nothing
    EXPECT_FALSE(RegularFileExists(TestSystemOs(), "TOVAN.LOG"));
    PrepareActivityLog(TestSystemOs(), dir.files(), false);
    EXPECT_EQ("", dir.Read("TOVAN.LOG"));
  }
  {
    TestGameDir dir;
    dir.Write("TOVAN.LOG", "kept\r\n");
    dir.MakeReadOnly("TOVAN.LOG");
    for (bool dryRun : {true, false})
      EXPECT_TRUE(RunErrorIs(kPathFileAccessError,
                             [&] { PrepareActivityLog(TestSystemOs(), dir.files(), dryRun); }));
    EXPECT_EQ("kept\r\n", dir.Read("TOVAN.LOG"));
  }
}

}  // namespace
}  // namespace tovan
