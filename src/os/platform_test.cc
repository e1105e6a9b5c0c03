// The system's Os where the two platforms differ underneath: reads and
// writes at an offset beside the handle's own position (an offset moves the
// file pointer on Windows), publishing a draft without ever replacing a file,
// syncing a file and a directory, and a closed standard input.
#include "os/os.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/test_support.h"
#include "os/test_support.h"

namespace tovan {
namespace {

class PlatformFilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  std::string ReadNext(int handle, size_t size) const {
    std::string bytes(size, '\0');
    bytes.resize(os_.Read(handle, bytes.data(), size, Where::current()));
    return bytes;
  }

  Os& os_ = TestSystemOs();
  const Where here_ = Where::current();
  TestTempDir dir_;
};

TEST_F(PlatformFilesTest, OffsetsLeaveThePositionAlone) {
  int handle = os_.Open(Path("f"), OsOpenMode::kReadWrite, here_);
  os_.WriteAt(handle, 0, "abcdef", 6, here_);
  EXPECT_EQ("ab", ReadNext(handle, 2)) << "a write at an offset moved the position";
  char two[2];
  ASSERT_EQ(2u, os_.ReadAt(handle, 4, two, 2, here_));
  EXPECT_EQ("ef", std::string(two, 2));
  EXPECT_EQ("cd", ReadNext(handle, 2)) << "a read at an offset moved the position";
  os_.WriteAt(handle, 8, "xy", 2, here_);  // past the end: the gap reads as NULs
  EXPECT_EQ(10, os_.FileSize(handle, here_));
  EXPECT_EQ(std::string("ef\0\0xy", 6), ReadNext(handle, 10));
  EXPECT_EQ(1u, os_.ReadAt(handle, 9, two, 2, here_)) << "fewer at the end";
  os_.Truncate(handle, 3, here_);
  EXPECT_EQ(3, os_.FileSize(handle, here_));
  EXPECT_EQ("", ReadNext(handle, 4));
  os_.Close(handle);
  EXPECT_EQ("abc", Read("f"));
}

// Whichever draft the system gives (a file without a name, or a hidden
// one), publishing it never replaces a file, and closing it leaves no name
// but the one it was published under.
TEST_F(PlatformFilesTest, PublishingADraftNeverReplacesAFile) {
  Write("taken", "theirs");
  const std::string prefix = dir_.path().string() + os_.PathSeparator();
  DraftFile draft = os_.OpenDraft(prefix, here_);
  os_.WriteAt(draft.handle, 0, "message", 7, here_);
  os_.SyncData(draft.handle, here_);
  EXPECT_FALSE(os_.PublishDraft(draft, Path("taken"), here_));
  EXPECT_EQ("theirs", Read("taken"));
  EXPECT_TRUE(os_.PublishDraft(draft, Path("free"), here_));
  os_.CloseDraft(draft);
  EXPECT_EQ("message", Read("free"));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ((std::set<std::string>{"free", "taken"}), names);
}

TEST_F(PlatformFilesTest, ADraftClosedUnpublishedLeavesNoName) {
  const std::string prefix = dir_.path().string() + os_.PathSeparator();
  DraftFile draft = os_.OpenDraft(prefix, here_);
  os_.WriteAt(draft.handle, 0, "message", 7, here_);
  os_.CloseDraft(draft);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(PlatformFilesTest, CreateNewRefusesATakenName) {
  Write("taken", "theirs");
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError,
                         [&] { os_.Open(Path("taken"), OsOpenMode::kCreateNew, here_); }));
  EXPECT_EQ("theirs", Read("taken"));
}

TEST_F(PlatformFilesTest, SyncsAFileAndItsDirectory) {
  int handle = os_.Open(Path("f"), OsOpenMode::kReadWrite, here_);
  os_.WriteAt(handle, 0, "abc", 3, here_);
  EXPECT_TRUE(RunErrorIs(0, [&] { os_.SyncData(handle, here_); }));
  os_.Close(handle);
  EXPECT_TRUE(RunErrorIs(0, [&] { os_.SyncDirectory(dir_.path().string(), here_); }));
  EXPECT_TRUE(RunErrorIs(0, [&] { os_.SyncDirectory("", here_); })) << "the current directory";
  EXPECT_TRUE(RunErrorIs(kPathNotFound, [&] { os_.SyncDirectory(Path("missing"), here_); }));
  EXPECT_EQ("abc", Read("f"));
}

// A stamp tells a file left alone from one rewritten in place (its size or
// time) or replaced by another of the same size and time (its identity).
TEST_F(PlatformFilesTest, AStampTellsWhetherTheFileIsStillTheSame) {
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

  // Another file of the same size put in its place, its time set back to
  // the old one's would not pass either: the identity differs. Here the
  // copy simply keeps the first one alive under another name.
  Write("copy", "one");
  std::filesystem::create_hard_link(Path("copy"), Path("other"));
  const std::optional<FileStamp> copy = os_.StampOf(Path("copy"));
  const std::optional<FileStamp> other = os_.StampOf(Path("other"));
  ASSERT_TRUE(copy && other);
  EXPECT_TRUE(SameFileStamp(*copy, *other)) << "two names of one file";
  EXPECT_NE(before->fileIndex, copy->fileIndex);
}

#ifndef _WIN32
// A standard input that is closed is its end, at once: a pause never waits on
// it and the read finds nothing. (Standard input is taken away only for the
// test, and given back before anything is checked.)
// A listing gives every entry once, with its kind, also of a directory whose
// entries fill the listing's buffer several times over (a megabyte where
// the names are long), and nothing of a directory that is not there.
TEST_F(PlatformFilesTest, AListingGivesEveryEntryOnce) {
  std::filesystem::create_directory(Path("big"));
  std::set<std::string> made;
  for (int i = 0; i < 7000; ++i) {
    const std::string name = std::to_string(i) + "." + std::string(150, 'n');
    Write("big/" + name, "");
    made.insert(name);
  }
  std::filesystem::create_directory(Path("big/sub"));
  Write("big/.hidden", "");
  std::set<std::string> listed;
  int regular = 0, other = 0, hidden = 0;
  std::unique_ptr<DirectoryListing> listing = os_.ListDirectory(Path("big"));
  DirEntry entry;
  while (listing->Next(entry)) {
    EXPECT_TRUE(listed.insert(entry.name).second) << entry.name;
    regular += entry.regular;
    other += entry.other;
    hidden += entry.hidden;
  }
  made.insert({"sub", ".hidden"});
  EXPECT_EQ(made, listed);
  EXPECT_EQ(7001, regular);
  EXPECT_EQ(1, other);
  EXPECT_EQ(1, hidden);
  EXPECT_FALSE(os_.ListDirectory(Path("none"))->Next(entry));
}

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
