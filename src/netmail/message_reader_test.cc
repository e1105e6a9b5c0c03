// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the program's own messages of a day in a real mail directory:
// the header's date and sender, the signature line, the file's time, the
// names the number scan counts, and what each message found gives.
#include "netmail/message_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "netmail/message_number.h"
#include "netmail/message_writer.h"
#include "os/fault_os.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

constexpr ClockReading kToday{2024, 5, 6, 10, 0, 0, 0};
constexpr ClockReading kYesterday{2024, 5, 5, 23, 59, 0, 0};
const Text kFrom = "Mok League 7 LC";
const Text kSignature = "AUTO MESSAGE WRITTEN BY TOVAN Version v1.6";
const Text kOurText = " \r\n" + kSignature + " \r\n \r\nYour recon is old.\r\n";

TEST(MessageReaderTest, FindsTheProgramsOwnMessagesOfTheDay) {
  TestTempDir dir;
  fs::create_directory(dir.path() / "netmail");
  const Text longFrom = "Mok League " + std::string(30, 'L') + " LC";
  struct Case {
    const char* remark;
    Text fromName;
    Text text;
    ClockReading written;  // the clock that dates the header
    int modifiedDay;       // of May 2024
    NetAddress destination;
    Text subject;
  } cases[] = {
      {"ours, to a point", kFrom, kOurText, kToday, 6, {2, 250, 100, 5}, "  Old recon  "},
      {"another sender", "Some Sysop", kOurText, kToday, 6, {1, 1, 1, 0}, "Old recon"},
      {"a sender cut as the header holds it", longFrom, kOurText, kToday, 6, {1, 234, -7, 0},
       "Old recon"},
      {"no signature line", kFrom, " \r\nYour recon is old.\r\n", kToday, 6, {1, 1, 1, 0}, "x"},
      {"another version's signature", kFrom, " \r\n" + kSignature + "1 \r\n", kToday, 6,
       {1, 1, 1, 0}, "x"},
      {"the header dated yesterday", kFrom, kOurText, kYesterday, 6, {1, 1, 1, 0}, "x"},
      {"the file modified two days ago", kFrom, kOurText, kToday, 4, {1, 1, 1, 0}, "x"},
      {"ours, named in the other case", kFrom, kOurText, kToday, 6, {3, 3, 3, 0}, "No recon"},
      {"ours, a long subject", kFrom, kOurText, kToday, 6, {-1, 0, 0, 0},
       std::string(80, 'S')},
  };
  // The writer's extension, and the same in the other case.
  const std::string extension = MessageExtension(TestSystemOs());
  const std::string otherCase = extension == "msg" ? "MSG" : "msg";
  int number = 2;
  for (const Case& c : cases) {
    FaultOs os(TestSystemOs());
    os.SetClock(c.written);
    StoredMessage message;
    message.fromName = c.fromName;
    message.toName = "Mok SysOp";
    message.subject = c.subject;
    message.destination = c.destination;
    message.origin = {1, 234, 5, 0};
    message.text = c.text;
    fs::path path = WriteNetmailMessage(os, "netmail", message);
    ASSERT_EQ(std::to_string(number) + "." + extension, path.filename().string()) << c.remark;
    if (std::string(c.remark) == "ours, named in the other case") {
      const fs::path renamed = dir.path() / "netmail" / ("9." + otherCase);
      // Through another name: a rename that changes only the case is not
      // one on every system.
      const fs::path between = dir.path() / "netmail" / "9.between";
      fs::rename(path, between);
      fs::rename(between, renamed);
      path = renamed;
    }
    SetModifiedOn(path, 2024, 5, c.modifiedDay);
    ++number;
  }
  // Not counted by the number scan: another extension.
  fs::copy_file(dir.path() / "netmail" / ("2." + extension), dir.path() / "netmail" / "21.txt");
  SetModifiedOn(dir.path() / "netmail" / "21.txt", 2024, 5, 6);

  const MessageSignature signature{{2024, 5, 6}, "  " + kFrom + " ", kSignature};
  const std::vector<FoundMessage> found =
      FindMessagesOfDay(TestSystemOs(), "netmail", signature);
  struct Found {
    Text fileName;
    NetAddress destination;
    Text subject;
  } expected[] = {
      {"2." + extension, {2, 250, 100, 5}, "Old recon"},
      {"9." + otherCase, {3, 3, 3, 0}, "No recon"},
      {"10." + extension, {-1, 0, 0, 0}, std::string(71, 'S')},
  };
  ASSERT_EQ(std::size(expected), found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(expected[i].fileName, found[i].fileName);
    const NetAddress& to = found[i].destination;
    const NetAddress& want = expected[i].destination;
    EXPECT_EQ((std::vector<int>{want.zone, want.net, want.node, want.point}),
              (std::vector<int>{to.zone, to.net, to.node, to.point}))
        << found[i].fileName;
    EXPECT_EQ(expected[i].subject, found[i].subject) << found[i].fileName;
  }

  // The long sender is found when it is the one sought.
  const MessageSignature longSigned{{2024, 5, 6}, longFrom, kSignature};
  const std::vector<FoundMessage> longFound =
      FindMessagesOfDay(TestSystemOs(), "netmail", longSigned);
  ASSERT_EQ(1u, longFound.size());
  EXPECT_EQ("4." + extension, longFound[0].fileName);
  EXPECT_EQ(-7, longFound[0].destination.node);

  // A missing directory holds none.
  EXPECT_TRUE(FindMessagesOfDay(TestSystemOs(), "nomail", signature).empty());
}

}  // namespace
}  // namespace tovan
