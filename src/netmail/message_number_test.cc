// SPDX-License-Identifier: GPL-2.0-or-later
// Message numbers from a directory (a real one, and one in memory under
// either platform's name rules): which names count, how a stem is read, and
// the highwater mark a tosser keeps in 1.msg.
#include "netmail/message_number.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;

class MessageNumberTest : public ::testing::TestWithParam<TestDisk> {
 protected:
  Os& os() { return dir_.os(); }
  // The directory the names are in: the temporary one, or the root in
  // memory.
  std::string Dir() const { return dir_.InMemory() ? "." : dir_.path().string(); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  // A name with a dot in front is hidden, as the system hides it.
  void Write(const std::string& name, const std::string& bytes = "x") const {
    dir_.Write(name, bytes);
    if (name[0] == '.') dir_.MakeHidden(name);
  }
  int32_t Next() { return NextMessageNumber(os(), MessageDirectoryPrefix(os(), Dir())); }
  // A 1.msg whose replyTo word (offset 184) holds the mark, little-endian.
  void WriteMark(const std::string& name, unsigned mark) const {
    std::string header(190, '\0');
    header[184] = static_cast<char>(mark & 0xFF);
    header[185] = static_cast<char>(mark >> 8);
    Write(name, header);
  }
  void Clear() const { dir_.Clear(); }

  TestGameDir dir_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Disks, MessageNumberTest, TestDisks(), TestDiskName);

// The next number is one more than the highest the names give, and never 1.
TEST_P(MessageNumberTest, NextAfterTheHighestOfTheNames) {
  struct Row {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    int32_t next;
    const char* remark;
  };
  const Row rows[] = {
      {{}, {}, 2, "empty directory"},
      {{"1.msg", "2.msg", "7.msg"}, {}, 8, "gaps are not filled"},
      {{"0012.msg"}, {}, 13, "leading zeros"},
      {{"12A.msg", "3.msg"}, {}, 13, "the number at the start of the stem"},
      {{"12.old.msg"}, {}, 13, "the stem ends at the first dot"},
      {{"README.msg", "notes.msg"}, {}, 2, "no number counts as 0"},
      {{"-5.msg", "+6.msg"}, {}, 7, "a negative stem never raises it"},
      {{"3.msg", "12.txt", "13.ms", "14.msgx", "15msg", "16.msg.bak"},
       {},
       4,
       "other extensions are not seen"},
      {{"2.msg", "40.MSG", "41.Msg"}, {}, 42, "the extension in any case"},
      {{"3.msg", "20.nsg", "21.m3g", "22.msf", "23.M@G", "24.m\xd3g"}, {}, 4,
       "only the letters of the extension, in either case"},
      {{"2.msg", ".50.msg"}, {}, 3, "hidden files are not seen"},
      {{"2.msg"}, {"60.msg"}, 3, "nor are directories"},
      {{"2147483646.msg"}, {}, 2147483647, "up to the largest 32-bit number"},
      {{"4.msg", "2147483648.msg", "99999999999.msg", "9E99.msg"},
       {},
       5,
       "stems beyond 32 bits are ignored"},
      {{"100000000.msg"}, {}, 100000001, "nine digits"},
      {{"1 2.msg", "1E2.msg"}, {}, 101, "stems read by the text-to-number rule"},
  };
  for (const Row& row : rows) {
    Clear();
    for (const std::string& name : row.files) Write(name);
    for (const std::string& name : row.directories) dir_.MakeDirectory(name);
    EXPECT_EQ(row.next, Next()) << row.remark;
  }
}

TEST_P(MessageNumberTest, NextNeverTakesTheHighwaterFile) {
  struct Row {
    std::vector<std::string> files;
    int mark;  // replyTo of 1.msg; -1 for no 1.msg
    int32_t next;
    const char* remark;
  };
  const Row rows[] = {
      {{}, -1, 2, "an empty directory starts at 2"},
      {{"README.msg"}, -1, 2, "names without numbers"},
      {{"2.msg", "7.msg"}, -1, 8, "after the highest name"},
      {{}, 0, 2, "1.msg with no mark"},
      {{}, 40, 41, "after the mark when its messages are gone"},
      {{"9.msg"}, 5, 10, "a name above the mark"},
      {{"9.msg"}, 12, 13, "the mark above the names"},
      {{}, 65534, 65535, "the mark is an unsigned word"},
  };
  for (const Row& row : rows) {
    Clear();
    for (const std::string& name : row.files) Write(name);
    if (row.mark >= 0) WriteMark("1.msg", static_cast<unsigned>(row.mark));
    EXPECT_EQ(row.next, Next()) << row.remark;
  }
}

TEST_P(MessageNumberTest, OnlyAWholeLowerCaseOneMsgHoldsAMark) {
  Write("1.msg", std::string(185, '\x07'));  // one byte short of the mark
  EXPECT_EQ(2, Next());
  Clear();
  WriteMark("1.MSG", 40);  // counts as number 1; tossers read 1.msg only
  // (where the file system ignores case, the two names are one file)
  EXPECT_EQ(os().SameEntryName("1.MSG", "1.msg") ? 41 : 2, Next());
  Clear();
  dir_.MakeDirectory("1.msg");
  EXPECT_EQ(2, Next());
}

TEST_P(MessageNumberTest, NoNumberAfterTheLargest) {
  Write("2147483647.msg");
  EXPECT_TRUE(RunErrorIs(
      kOverflow,
      [&] { Next(); },
      kFidoModule));
}

TEST_P(MessageNumberTest, DirectoryTextAsGiven) {
  dir_.MakeDirectory("Mail");
  Write("Mail/5.msg");
  for (const std::string& given : {Path("Mail"), Path("Mail") + "/", Path("Mail") + "//",
                                   Path("MAIL"), Path("mail") + "/"}) {
    EXPECT_EQ(Path("Mail") + os().PathSeparator(), MessageDirectoryPrefix(os(), given))
        << given;
    EXPECT_EQ(6, NextMessageNumber(os(), MessageDirectoryPrefix(os(), given)))
        << given;
  }
  const std::string root(1, os().PathSeparator());
  EXPECT_EQ(root, MessageDirectoryPrefix(os(), ""));
  EXPECT_EQ(root, MessageDirectoryPrefix(os(), "/"));
}

}  // namespace
}  // namespace tovan
