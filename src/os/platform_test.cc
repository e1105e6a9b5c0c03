// SPDX-License-Identifier: GPL-2.0-or-later
// The system's Os where the two platforms differ underneath: reads and
// writes at an offset beside the file's own position (an offset moves the
// file pointer on Windows), publishing a draft without ever replacing a file,
// syncing a file and a directory, and a closed standard input. The files'
// promises are checked on the Os in memory too, under both name rules, which
// the unit tests above take for the system's.
#include "os/os.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

class PlatformFilesTest : public ::testing::TestWithParam<TestDisk> {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  // The directory itself, and as the start of a name in it.
  std::string Dir() const { return dir_.InMemory() ? "" : dir_.path().string(); }
  std::string Prefix() { return dir_.InMemory() ? "" : Dir() + os_.PathSeparator(); }
  static std::string ReadNext(OsFile& file, size_t size) {
    std::string bytes(size, '\0');
    bytes.resize(file.Read(bytes.data(), size, Where::current()));
    return bytes;
  }

  TestGameDir dir_{GetParam()};
  Os& os_ = dir_.os();
  const Where here_ = Where::current();
};

INSTANTIATE_TEST_SUITE_P(Disks, PlatformFilesTest, TestDisks(), TestDiskName);

TEST_P(PlatformFilesTest, OffsetsLeaveThePositionAlone) {
  std::unique_ptr<OsFile> file = os_.Open(Path("f"), OsOpenMode::kReadWrite, here_);
  file->WriteAt(0, "abcdef", 6, here_);
  EXPECT_EQ("ab", ReadNext(*file, 2)) << "a write at an offset moved the position";
  char two[2];
  ASSERT_EQ(2u, file->ReadAt(4, two, 2, here_));
  EXPECT_EQ("ef", std::string(two, 2));
  EXPECT_EQ("cd", ReadNext(*file, 2)) << "a read at an offset moved the position";
  file->WriteAt(8, "xy", 2, here_);  // past the end: the gap reads as NULs
  EXPECT_EQ(10, file->Size(here_));
  EXPECT_EQ(std::string("ef\0\0xy", 6), ReadNext(*file, 10));
  EXPECT_EQ(1u, file->ReadAt(9, two, 2, here_)) << "fewer at the end";
  file->Truncate(3, here_);
  EXPECT_EQ(3, file->Size(here_));
  EXPECT_EQ("", ReadNext(*file, 4));
  file.reset();
  EXPECT_EQ("abc", Read("f"));
}

// Whichever draft the system gives (a file without a name, or a hidden
// one), publishing it never replaces a file, and closing it leaves no name
// but the one it was published under.
TEST_P(PlatformFilesTest, PublishingADraftNeverReplacesAFile) {
  Write("taken", "theirs");
  std::unique_ptr<OsDraft> draft = os_.OpenDraft(Prefix(), here_);
  draft->File().WriteAt(0, "message", 7, here_);
  draft->File().SyncData(here_);
  EXPECT_FALSE(draft->Publish(Path("taken"), here_));
  EXPECT_EQ("theirs", Read("taken"));
  EXPECT_TRUE(draft->Publish(Path("free"), here_));
  draft.reset();
  EXPECT_EQ("message", Read("free"));
  EXPECT_EQ((std::vector<std::string>{"free", "taken"}), dir_.Names());
}

TEST_P(PlatformFilesTest, ADraftClosedUnpublishedLeavesNoName) {
  std::unique_ptr<OsDraft> draft = os_.OpenDraft(Prefix(), here_);
  draft->File().WriteAt(0, "message", 7, here_);
  draft.reset();
  EXPECT_TRUE(dir_.Names().empty());
}

TEST_P(PlatformFilesTest, CreateNewRefusesATakenName) {
  Write("taken", "theirs");
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError,
                         [&] { os_.Open(Path("taken"), OsOpenMode::kCreateNew, here_); }));
  EXPECT_EQ("theirs", Read("taken"));
}

TEST_P(PlatformFilesTest, SyncsAFileAndItsDirectory) {
  std::unique_ptr<OsFile> file = os_.Open(Path("f"), OsOpenMode::kReadWrite, here_);
  file->WriteAt(0, "abc", 3, here_);
  EXPECT_TRUE(RunErrorIs(0, [&] { file->SyncData(here_); }));
  file.reset();
  EXPECT_TRUE(RunErrorIs(0, [&] { os_.SyncDirectory(Dir(), here_); }));
  EXPECT_TRUE(RunErrorIs(0, [&] { os_.SyncDirectory("", here_); })) << "the current directory";
  EXPECT_TRUE(RunErrorIs(kPathNotFound, [&] { os_.SyncDirectory(Path("missing"), here_); }));
  EXPECT_EQ("abc", Read("f"));
}

// A stamp tells a file left alone from one rewritten in place (its size or
// time) or replaced by another of the same size and time (its identity).
// (On the system's disk only: the test gives a file a second name.)
class PlatformStampTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }

  Os& os_ = TestSystemOs();
  TestTempDir dir_;
};

TEST_F(PlatformStampTest, AStampTellsWhetherTheFileIsStillTheSame) {
  EXPECT_FALSE(os_.StampOf(Path("missing")).has_value());
  EXPECT_FALSE(os_.StampOf(dir_.path().string()).has_value()) << "a directory has none";
  Write("report", "one");
  const std::optional<FileStamp> before = os_.StampOf(Path("report"));
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(3, before->size);
  EXPECT_GE(before->modified.year, 2000);
  EXPECT_TRUE(SameFileStamp(*before, *os_.StampOf(Path("report"))));

  Write("report", "longer");
  EXPECT_FALSE(SameFileStamp(*before, *os_.StampOf(Path("report")))) << "rewritten";

  // Another file of the same size and time put in its place, as a refresh
  // that writes a new report beside the old one and renames it over:
  // only the identity differs. The second made while the first still
  // exists cannot be given its identity. Both times are set to a whole
  // second, which every platform's setting keeps.
  constexpr ClockReading kThen{2026, 12, 23, 10, 0, 0, 0};
  Write("report", "one");
  SetModifiedAt(Path("report"), kThen);
  const std::optional<FileStamp> old = os_.StampOf(Path("report"));
  Write("twin", "one");
  SetModifiedAt(Path("twin"), kThen);
  std::filesystem::remove(Path("report"));
  std::filesystem::rename(Path("twin"), Path("report"));
  const std::optional<FileStamp> replaced = os_.StampOf(Path("report"));
  ASSERT_TRUE(old && replaced);
  EXPECT_EQ(old->size, replaced->size);
  EXPECT_EQ(old->modifiedTicks, replaced->modifiedTicks);
  EXPECT_FALSE(SameFileStamp(*old, *replaced)) << "replaced by a file of its size and time";

  // Two names of one file are one file.
  Write("copy", "one");
  std::filesystem::create_hard_link(Path("copy"), Path("other"));
  const std::optional<FileStamp> copy = os_.StampOf(Path("copy"));
  const std::optional<FileStamp> other = os_.StampOf(Path("other"));
  ASSERT_TRUE(copy && other);
  EXPECT_TRUE(SameFileStamp(*copy, *other)) << "two names of one file";
}

// A listing gives every entry once, with its kind, also of a directory whose
// entries fill the listing's buffer several times over (a megabyte where
// the names are long), and nothing of a directory that is not there. In
// memory, where there is no such buffer, a tenth of the entries.
TEST_P(PlatformFilesTest, AListingGivesEveryEntryOnce) {
  const int files = dir_.InMemory() ? 700 : 7000;
  dir_.MakeDirectory("big");
  std::set<std::string> made;
  for (int i = 0; i < files; ++i) {
    const std::string name = std::to_string(i) + "." + std::string(150, 'n');
    Write("big/" + name, "");
    made.insert(name);
  }
  dir_.MakeDirectory("big/sub");
  Write("big/.hidden", "");
  dir_.MakeHidden("big/.hidden");
  std::set<std::string> listed;
  int regular = 0, other = 0, hidden = 0;
  std::unique_ptr<DirectoryListing> listing = os_.ListDirectory(Path("big"));
  DirEntry entry;
  while (listing->Next(entry)) {
    EXPECT_TRUE(listed.insert(std::string(entry.name)).second) << entry.name;
    regular += entry.regular;
    other += entry.other;
    hidden += entry.hidden;
  }
  made.insert({"sub", ".hidden"});
  EXPECT_EQ(made, listed);
  EXPECT_EQ(files + 1, regular);
  EXPECT_EQ(1, other);
  EXPECT_EQ(1, hidden);
  EXPECT_FALSE(os_.ListDirectory(Path("none"))->Next(entry));
}

#ifndef _WIN32
// A standard input that is closed is its end, at once: a pause never waits on
// it and the read finds nothing. (Standard input is taken away only for the
// test, and given back before anything is checked.)
TEST(PlatformConsoleTest, AClosedStandardInputIsItsEnd) {
  Os& os = TestSystemOs();
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ::close(0);
  const int64_t start = os.SteadyMilliseconds();
  const bool ready = os.InputReady(5000);
  const int64_t waited = os.SteadyMilliseconds() - start;
  const int byte = os.ReadInputByte();
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_TRUE(ready);
  EXPECT_LT(waited, 1000);
  EXPECT_EQ(-1, byte);
}
#endif

}  // namespace
}  // namespace tovan
