// SPDX-License-Identifier: GPL-2.0-or-later
// The stored message byte for byte: the header fields at their offsets, the
// control lines, whole files written into a directory (a real one, and one in
// memory under either platform's name rules), and what each refusal of the
// disk leaves there.
#include "netmail/message_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/test_support.h"
#include "netmail/message_number.h"
#include "os/fault_os.h"
#include "os/os_wrapper.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kDateTime = "05 Mar 97  14:03:59\0"s;

// The field of `width` bytes: the text, then NULs.
std::string Field(const std::string& text, size_t width) {
  std::string field = text;
  field.resize(width, '\0');
  return field;
}

// "dd Mmm yy  HH:MM:SS" and a NUL, with a real month name.
bool IsDateTimeField(const std::string& field) {
  const std::string shape = "99 Mmm 99  99:99:99";
  if (field.size() != 20 || field[19] != '\0') return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = field[i] >= '0' && field[i] <= '9';
    if ((shape[i] == '9') != digit) return false;
    if (shape[i] != '9' && shape[i] != 'M' && shape[i] != 'm' && field[i] != shape[i]) return false;
  }
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  size_t at = months.find(field.substr(3, 3));
  return at != std::string::npos && at % 3 == 0;
}

std::string Word(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A message with the given names and subject, and nothing else set.
StoredMessage Named(const Text& fromName, const Text& toName, const Text& subject) {
  StoredMessage message;
  message.fromName = fromName;
  message.toName = toName;
  message.subject = subject;
  return message;
}

TEST(MessageHeaderTest, FieldsAtTheirOffsets) {
  const std::string name35(35, 'N'), subject71(71, 'S');
  StoredMessage message = Named("  Joe  Sysop  ", name35, subject71);
  message.destination = NetAddress{7, -2, 0x1234, 9};  // zone and point stay out
  message.origin = NetAddress{8, 250, -1, 3};
  message.attribute = 897;
  std::string header = BuildMessageHeader(message, kDateTime);
  ASSERT_EQ(190u, header.size());
  struct Row {
    size_t offset;
    std::string bytes;
    const char* field;
  };
  const Row rows[] = {
      {0, Field("Joe  Sysop", 36), "fromName: ends trimmed, inner blanks kept"},
      {36, name35 + '\0', "toName: 35 characters and one NUL"},
      {72, subject71 + '\0', "subject: 71 characters and one NUL"},
      {144, kDateTime, "dateTime"},
      {164, Word(0), "timesRead"},
      {166, Word(0x1234), "destNode"},
      {168, Word(0xFFFF), "origNode -1"},
      {170, Word(0), "cost"},
      {172, Word(250), "origNet"},
      {174, Word(0xFFFE), "destNet -2"},
      {176, std::string(8, '\0'), "fill"},
      {184, Word(0), "replyTo"},
      {186, Word(897), "attribute"},
      {188, Word(0), "nextReply"},
  };
  size_t covered = 0;
  for (const Row& row : rows) {
    EXPECT_EQ(row.bytes, header.substr(row.offset, row.bytes.size())) << row.field;
    EXPECT_EQ(covered, row.offset) << row.field << " does not follow the field before";
    covered = row.offset + row.bytes.size();
  }
  EXPECT_EQ(190u, covered);
}

TEST(MessageHeaderTest, LongTextsAreCutKeepingOneNul) {
  const std::string name36(36, 'A'), name40 = "  " + std::string(40, 'B');
  const std::string subject72(72, 'C');
  std::string header =
      BuildMessageHeader(Named(name36, name40, subject72 + "DEF"), kDateTime + "more");
  ASSERT_EQ(190u, header.size());
  EXPECT_EQ(std::string(35, 'A') + '\0', header.substr(0, 36));
  EXPECT_EQ(std::string(35, 'B') + '\0', header.substr(36, 36));  // trimmed, then cut
  EXPECT_EQ(std::string(71, 'C') + '\0', header.substr(72, 72));
  EXPECT_EQ(kDateTime, header.substr(144, 20));  // the date-time field ends in a NUL too
}

TEST(MessageHeaderTest, OnlyBlanksAreTrimmed) {
  std::string header = BuildMessageHeader(Named("\tTab\t", "   ", " \x01x "), kDateTime);
  EXPECT_EQ(Field("\tTab\t", 36), header.substr(0, 36));
  EXPECT_EQ(std::string(36, '\0'), header.substr(36, 36));
  EXPECT_EQ(Field("\x01x", 72), header.substr(72, 72));
}

TEST(KludgeTextTest, ControlLines) {
  struct Row {
    NetAddress destination, origin;
    std::string expected;
  };
  const Row rows[] = {
      {{2, 250, 100, 0}, {2, 250, 1}, "\x01INTL 2:250/100 2:250/1\r\x01" "FLAGS \r"},
      {{2, 250, 100, 5}, {2, 250, 1},
       "\x01INTL 2:250/100 2:250/1\r\x01TOPT 5\r\x01" "FLAGS \r"},
      {{2, 250, 100, -1}, {2, 250, 1},
       "\x01INTL 2:250/100 2:250/1\r\x01TOPT -1\r\x01" "FLAGS \r"},
      {{2, 250, 0, 0}, {2, 250, 100}, "\x01INTL 2:250/0 2:250/100\r\x01" "FLAGS \r"},
      {{0, 0, 0, 0}, {0, 0, 0}, "\x01INTL 0:0/0 0:0/0\r\x01" "FLAGS \r"},
      {{-1, -32768, 32767, 32767}, {1, -2, 3, 4},  // an origin's point is not written
       "\x01INTL -1:-32768/32767 1:-2/3\r\x01TOPT 32767\r\x01" "FLAGS \r"},
  };
  for (const Row& row : rows) {
    StoredMessage message;
    message.destination = row.destination;
    message.origin = row.origin;
    EXPECT_EQ(row.expected, BuildKludgeText(message)) << row.expected;
  }
  EXPECT_EQ(40u, rows[1].expected.size());
}

class MessageWriterTest : public ::testing::TestWithParam<TestDisk> {
 protected:
  void SetUp() override { dir_.MakeDirectory("mail"); }

  Os& os() { return dir_.os(); }
  // The mail directory the tests write into, and the name of a file in it
  // as the writer gives it back.
  std::string Dir() const { return dir_.Path("mail"); }
  std::string InMail(const std::string& name) { return Dir() + os().PathSeparator() + name; }
  // The name the writer gives message `number`: the platform's extension.
  std::string MessageName(int number) {
    return std::to_string(number) + "." + MessageExtension(os());
  }
  void Put(const std::string& name, const std::string& bytes) const {
    dir_.Write("mail/" + name, bytes);
  }
  std::string Read(const std::string& name) const { return dir_.Read("mail/" + name); }
  std::vector<std::string> Names() const { return dir_.Names("mail"); }

  // A message to 2:250/100.5 from 2:250/1 with the given text.
  static StoredMessage Reminder(const Text& text) {
    StoredMessage message = Named(" League Coordinator ", "Joe Sysop", "Old recon");
    message.destination = NetAddress{2, 250, 100, 5};
    message.origin = NetAddress{2, 250, 1};
    message.attribute = 385;
    message.text = text;
    return message;
  }
  Text Write(const std::string& directory, const Text& text) {
    return WriteNetmailMessage(os(), directory, Reminder(text));
  }

  TestGameDir dir_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Disks, MessageWriterTest, TestDisks(), TestDiskName);

TEST_P(MessageWriterTest, WritesHeaderControlLinesAndText) {
  const Text text = "Hello,\rYour recon is old.\r";
  EXPECT_EQ(InMail(MessageName(2)), Write(Dir(), text));
  std::string file = Read("2.msg");
  ASSERT_EQ(190u + 40u + text.size(), file.size());

  // The date and time are the clock's: check their shape, then the rest of
  // the header against the same fields built with them.
  std::string dateTime = file.substr(144, 20);
  EXPECT_TRUE(IsDateTimeField(dateTime)) << dateTime;
  EXPECT_EQ(BuildMessageHeader(Reminder(text), dateTime), file.substr(0, 190));
  EXPECT_EQ("\x01INTL 2:250/100 2:250/1\r\x01TOPT 5\r\x01" "FLAGS \r", file.substr(190, 40));
  EXPECT_EQ(text, file.substr(230));  // nothing after the text
  EXPECT_EQ(std::vector<std::string>{MessageName(2)}, Names());  // no temporary file left
}

TEST_P(MessageWriterTest, EmptyTextEndsWithTheFlagsLine) {
  Write(Dir(), "");
  std::string file = Read("2.msg");
  ASSERT_EQ(230u, file.size());
  EXPECT_EQ("\x01" "FLAGS \r", file.substr(file.size() - 8));
}

TEST_P(MessageWriterTest, EachMessageTakesTheNextNumber) {
  Put("7.msg", "theirs");
  EXPECT_EQ(InMail(MessageName(8)), Write(Dir(), "a"));
  EXPECT_EQ(InMail(MessageName(9)), Write(Dir() + "/", "b"));  // no doubled separator
  EXPECT_EQ(InMail(MessageName(10)), Write(Dir() + "//", "c"));
  EXPECT_EQ("theirs", Read("7.msg"));
  EXPECT_EQ((std::vector<std::string>{MessageName(10), "7.msg", MessageName(8), MessageName(9)}),
            Names());
}

TEST_P(MessageWriterTest, NumbersPastEightDigitsAreWrittenInFull) {
  Put("123456789.msg", "theirs");
  EXPECT_EQ(InMail(MessageName(123456790)), Write(Dir(), "a"));
}

TEST_P(MessageWriterTest, NamesTheScanCannotSeeAreNeverOverwritten) {
  // A dangling link and a directory are not messages to the scan, but their
  // names are taken: the message goes to the first free number after them.
  // (Where no symbolic link can be made, as under Wine or in memory, a
  // second directory stands in for it.)
  Put("2.msg", "theirs");
  std::error_code noLinks = std::make_error_code(std::errc::not_supported);
  if (!dir_.InMemory())
    fs::create_symlink(dir_.Path("mail/elsewhere"), dir_.Path("mail/3.msg"), noLinks);
  if (noLinks) dir_.MakeDirectory("mail/3.msg");
  dir_.MakeDirectory("mail/4.msg");
  EXPECT_EQ(InMail(MessageName(5)), Write(Dir(), "a"));
  EXPECT_EQ("theirs", Read("2.msg"));
  EXPECT_FALSE(dir_.Exists("mail/elsewhere"));
  EXPECT_TRUE(noLinks || fs::is_symlink(dir_.Path("mail/3.msg")));
  EXPECT_TRUE(dir_.Names("mail/4.msg").empty());
  EXPECT_EQ((std::vector<std::string>{"2.msg", "3.msg", "4.msg", MessageName(5)}), Names());
}

TEST_P(MessageWriterTest, MissingDirectoryIsPathNotFoundInFido) {
  EXPECT_TRUE(RunErrorIs(kPathNotFound, [&] { Write(dir_.Path("missing"), "a"); }, kFidoModule));
  EXPECT_EQ(std::vector<std::string>{"mail"}, dir_.Names());
}

// One refusal of the writer and what it leaves in the netmail directory.
struct WriterRefusal {
  const char* remark;
  FaultStep step;
  int error;              // kNameTaken: no refusal, a race
  std::vector<int> left;  // the numbered files left
  int ours;               // the one that is ours, whole; 0 none
};

// The writer meets each refusal before the message has its name, and leaves
// nothing; a directory sync refused after the name leaves the message whole;
// a name another program takes first is left alone and the next one used.
// Each case writes into a fresh netmail directory on an Os that refuses once.
TEST_P(MessageWriterTest, WhatEachRefusalLeaves) {
  const WriterRefusal cases[] = {
      {"a read-only directory refuses the draft", FaultStep::kOpen, kPathFileAccessError, {}, 0},
      {"disk full at the write", FaultStep::kWrite, kDiskFull, {}, 0},
      {"disk full at the sync", FaultStep::kSync, kDiskFull, {}, 0},
      {"the link refused", FaultStep::kLink, kPathFileAccessError, {}, 0},
      {"the directory sync refused once named", FaultStep::kSyncDirectory,
       kPathFileAccessError, {2}, 2},
      {"a name taken between the scan and the link", FaultStep::kLink, kNameTaken, {2, 3}, 3},
  };
  const StoredMessage message = Reminder("Hello Sysop,\r\rPlease send a recon.\r");
  const size_t wholeSize = kHeaderSize + BuildKludgeText(message).size() + message.text.size();
  for (const WriterRefusal& c : cases) {
    dir_.Clear();
    dir_.MakeDirectory("netmail");
    FaultOs os(this->os());
    os.Refuse(c.step, 1, c.error);
    try {
      Text path = WriteNetmailMessage(os, "netmail", message);
      EXPECT_EQ(kNameTaken, c.error) << c.remark << ": written as " << path;
    } catch (const RunError& error) {
      ExpectReport(error, c.error, kFidoModule, "0303:", "netmail", c.remark);
    }
    std::vector<std::string> expected;
    for (int number : c.left) expected.push_back(MessageName(number));
    EXPECT_EQ(expected, dir_.Names("netmail")) << c.remark;
    if (c.ours != 0) {
      std::string ours = dir_.Read("netmail/" + MessageName(c.ours));
      EXPECT_EQ(wholeSize, ours.size()) << c.remark;
      EXPECT_EQ(message.text, ours.substr(ours.size() - message.text.size())) << c.remark;
    }
    if (c.error == kNameTaken) {
      EXPECT_EQ("another program's", dir_.Read("netmail/" + MessageName(2))) << c.remark;
    }
  }
}

// The drafts earlier runs left: only names of a draft's form, of ordinary
// files modified more than an hour before the Os clock's moment, go, and
// are named in the order of their names; a dry run removes none; a refused
// removal is named and the others still go; one already gone is not named.
TEST_P(MessageWriterTest, LeftoverDraftsOverAnHourOldGo) {
  constexpr ClockReading kNow{2024, 5, 6, 12, 0, 0, 0};
  constexpr ClockReading kLongAgo{2024, 5, 5, 23, 0, 0, 0};
  const struct {
    const char* name;
    ClockReading modified;
  } files[] = {
      {".tovan-41-9.tmp", kLongAgo},
      {".tovan-41-7-2.tmp", {2024, 5, 6, 10, 59, 0, 0}},  // an hour and a minute
      {".tovan-42-7-3.tmp", {2024, 5, 6, 11, 1, 0, 0}},   // 59 minutes: maybe at work
      {".tovan-43-7-3.tmp", {2024, 5, 6, 13, 0, 0, 0}},   // after the clock's moment
      {".tovan-x.tmp", kLongAgo},     {".tovan--1.tmp", kLongAgo},
      {".tovan-1-.tmp", kLongAgo},    {".tovan-.tmp", kLongAgo},
      {".tovan-1.tmp.bak", kLongAgo}, {"tovan-1-2.tmp", kLongAgo},
      {".TOVAN-1-2.TMP", kLongAgo},   {"2.msg", kLongAgo},
  };
  auto lay = [&] {
    dir_.Clear();
    dir_.MakeDirectory("netmail");
    for (const auto& file : files) {
      dir_.Write("netmail/" + std::string(file.name), "draft");
      dir_.SetModifiedAt("netmail/" + std::string(file.name), file.modified);
    }
    // A directory of a draft's name, old where the system lets its time be
    // set (Wine does not): never removed.
    dir_.MakeDirectory("netmail/.tovan-5-5.tmp");
    try {
      dir_.SetModifiedAt("netmail/.tovan-5-5.tmp", kLongAgo);
    } catch (const fs::filesystem_error&) {
    }
  };
  auto shown = [](const std::vector<LeftoverDraft>& drafts) {
    std::vector<std::string> lines;
    lines.reserve(drafts.size());
    for (const LeftoverDraft& draft : drafts)
      lines.push_back(draft.path + (draft.fate == LeftoverDraft::Fate::kRemoved ? " removed"
                                    : draft.fate == LeftoverDraft::Fate::kNotRemoved
                                        ? " not removed"
                                        : " would be removed"));
    return lines;
  };
  const std::string prefix = "netmail" + std::string(1, os().PathSeparator());
  const std::vector<std::string> names = [&] {
    lay();
    return dir_.Names("netmail");
  }();
  auto without = [&](std::vector<std::string> gone) {
    std::vector<std::string> left;
    for (const std::string& name : names)
      if (std::find(gone.begin(), gone.end(), name) == gone.end()) left.push_back(name);
    return left;
  };

  FaultOs os(this->os());
  os.SetClock(kNow);
  lay();
  EXPECT_EQ((std::vector<std::string>{prefix + ".tovan-41-7-2.tmp would be removed",
                                      prefix + ".tovan-41-9.tmp would be removed"}),
            shown(RemoveLeftoverDrafts(os, "netmail", true)));
  EXPECT_EQ(names, dir_.Names("netmail"));

  EXPECT_EQ((std::vector<std::string>{prefix + ".tovan-41-7-2.tmp removed",
                                      prefix + ".tovan-41-9.tmp removed"}),
            shown(RemoveLeftoverDrafts(os, "netmail", false)));
  EXPECT_EQ(without({".tovan-41-7-2.tmp", ".tovan-41-9.tmp"}), dir_.Names("netmail"));
  EXPECT_TRUE(RemoveLeftoverDrafts(os, "netmail", false).empty());

  lay();
  os.Refuse(FaultStep::kRemove, 1, kPathFileAccessError);
  EXPECT_EQ((std::vector<std::string>{prefix + ".tovan-41-7-2.tmp not removed",
                                      prefix + ".tovan-41-9.tmp removed"}),
            shown(RemoveLeftoverDrafts(os, "netmail", false)));
  EXPECT_EQ(without({".tovan-41-9.tmp"}), dir_.Names("netmail"));

  // A draft another run took away between the listing and its removal:
  // the system finds nothing to remove, and it is not named.
  class TakenFirstOs final : public OsWrapper {
   public:
    using OsWrapper::OsWrapper;
    void Remove(const std::string& path, Where where) override {
      if (!taken_) target().Remove(path, where);
      taken_ = true;
      OsWrapper::Remove(path, where);
    }

   private:
    bool taken_ = false;
  } racing(os);
  lay();
  EXPECT_EQ((std::vector<std::string>{prefix + ".tovan-41-9.tmp removed"}),
            shown(RemoveLeftoverDrafts(racing, "netmail", false)));
  EXPECT_EQ(without({".tovan-41-7-2.tmp", ".tovan-41-9.tmp"}), dir_.Names("netmail"));
}

}  // namespace
}  // namespace tovan
