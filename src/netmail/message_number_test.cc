// Message numbers from real directories: which names count, how a stem is
// read, and the highwater mark a tosser keeps in 1.msg.
#include "netmail/message_number.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tovan {
namespace {

namespace fs = std::filesystem;

class MessageNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("tovan-numbers-" + std::to_string(random()));
    fs::create_directory(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Dir() const { return dir_.string(); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& bytes = "x") const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A 1.msg whose replyTo word (offset 184) holds the mark, little-endian.
  void WriteMark(const std::string& name, unsigned mark) const {
    std::string header(190, '\0');
    header[184] = static_cast<char>(mark & 0xFF);
    header[185] = static_cast<char>(mark >> 8);
    Write(name, header);
  }
  void Clear() const {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
  }

  fs::path dir_;
};

TEST_F(MessageNumberTest, HighestOverTheNames) {
  struct Row {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    int32_t highest;
    const char* remark;
  };
  const Row rows[] = {
      {{}, {}, 0, "empty directory"},
      {{"1.msg", "2.msg", "7.msg"}, {}, 7, "gaps are not filled"},
      {{"0012.msg"}, {}, 12, "leading zeros"},
      {{"12A.msg", "3.msg"}, {}, 12, "the number at the start of the stem"},
      {{"12.old.msg"}, {}, 12, "the stem ends at the first dot"},
      {{"README.msg", "notes.msg"}, {}, 0, "no number counts as 0"},
      {{"-5.msg", "+6.msg"}, {}, 6, "a negative stem never raises it"},
      {{"3.msg", "12.txt", "13.ms", "14.msgx", "15msg", "16.msg.bak"}, {}, 3,
       "other extensions are not seen"},
      {{"2.msg", "40.MSG", "41.Msg"}, {}, 41, "the extension in any case"},
      {{"2.msg", ".50.msg"}, {}, 2, "hidden files are not seen"},
      {{"2.msg"}, {"60.msg"}, 2, "nor are directories"},
      {{"2147483647.msg"}, {}, 2147483647, "the largest 32-bit number"},
      {{"4.msg", "2147483648.msg", "99999999999.msg", "9E99.msg"}, {}, 4,
       "stems beyond 32 bits are ignored"},
      {{"100000000.msg"}, {}, 100000000, "nine digits"},
      {{"1 2.msg", "1E2.msg"}, {}, 100, "stems read by the text-to-number rule"},
  };
  for (const Row& row : rows) {
    Clear();
    for (const std::string& name : row.files) Write(name);
    for (const std::string& name : row.directories) fs::create_directory(Path(name));
    EXPECT_EQ(row.highest, HighestMessageNumber(Dir())) << row.remark;
  }
}

TEST_F(MessageNumberTest, MissingDirectoryCountsNothing) {
  EXPECT_EQ(0, HighestMessageNumber(Path("missing")));
  EXPECT_EQ(2, NextMessageNumber(Path("missing")));
}

TEST_F(MessageNumberTest, NextNeverTakesTheHighwaterFile) {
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
    EXPECT_EQ(row.next, NextMessageNumber(Dir())) << row.remark;
  }
}

TEST_F(MessageNumberTest, OnlyAWholeLowerCaseOneMsgHoldsAMark) {
  Write("1.msg", std::string(185, '\x07'));  // one byte short of the mark
  EXPECT_EQ(2, NextMessageNumber(Dir()));
  Clear();
  WriteMark("1.MSG", 40);  // counts as number 1; tossers read 1.msg only
  EXPECT_EQ(2, NextMessageNumber(Dir()));
  Clear();
  fs::create_directory(Path("1.msg"));
  EXPECT_EQ(2, NextMessageNumber(Dir()));
}

TEST_F(MessageNumberTest, NoNumberAfterTheLargest) {
  Write("2147483647.msg");
  try {
    NextMessageNumber(Dir());
    ADD_FAILURE() << "a number past 2147483647 was given";
  } catch (const RunError& e) {
    EXPECT_EQ(kOverflow, e.number());
    EXPECT_EQ("FIDO    ", e.module());
  }
}

TEST_F(MessageNumberTest, DirectoryTextAsGiven) {
  fs::create_directory(Path("Mail"));
  Write("Mail/5.msg");
  for (const std::string& given : {Path("Mail"), Path("Mail") + "/", Path("Mail") + "//",
                                   Path("MAIL"), Path("mail") + "/"}) {
    EXPECT_EQ(Path("Mail") + "/", MessageDirectoryPrefix(given)) << given;
    EXPECT_EQ(5, HighestMessageNumber(given)) << given;
  }
  EXPECT_EQ("/", MessageDirectoryPrefix(""));
  EXPECT_EQ("/", MessageDirectoryPrefix("/"));
}

}  // namespace
}  // namespace tovan
