// The seam's file operations where the two systems differ underneath: reads
// and writes at an offset beside the handle's own position (an offset moves
// the file pointer on Windows), naming a file without ever replacing one,
// and syncing a file and a directory.
#include "os/platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/test_support.h"

namespace tovan {
namespace {

class PlatformFilesTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  std::string Read(const std::string& name) const { return dir_.Read(name); }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  std::string ReadNext(int handle, size_t size) const {
    std::string bytes(size, '\0');
    bytes.resize(OsRead(handle, bytes.data(), size));
    return bytes;
  }

  TestTempDir dir_;
};

TEST_F(PlatformFilesTest, OffsetsLeaveThePositionAlone) {
  int handle = OsOpen(Path("f"), OsOpenMode::kReadWrite);
  OsWriteAt(handle, 0, "abcdef", 6);
  EXPECT_EQ("ab", ReadNext(handle, 2)) << "a write at an offset moved the position";
  char two[2];
  ASSERT_EQ(2u, OsReadAt(handle, 4, two, 2));
  EXPECT_EQ("ef", std::string(two, 2));
  EXPECT_EQ("cd", ReadNext(handle, 2)) << "a read at an offset moved the position";
  OsWriteAt(handle, 8, "xy", 2);  // past the end: the gap reads as NULs
  EXPECT_EQ(10, OsFileSize(handle));
  EXPECT_EQ(std::string("ef\0\0xy", 6), ReadNext(handle, 10));
  EXPECT_EQ(1u, OsReadAt(handle, 9, two, 2)) << "fewer at the end";
  OsTruncate(handle, 3);
  EXPECT_EQ(3, OsFileSize(handle));
  EXPECT_EQ("", ReadNext(handle, 4));
  OsClose(handle);
  EXPECT_EQ("abc", Read("f"));
}

TEST_F(PlatformFilesTest, LinkingNeverReplacesAFile) {
  Write("new", "message");
  Write("taken", "theirs");
  EXPECT_FALSE(OsLinkNoReplace(Path("new"), Path("taken")));
  EXPECT_EQ("theirs", Read("taken"));
  EXPECT_TRUE(OsLinkNoReplace(Path("new"), Path("free")));
  EXPECT_EQ("message", Read("free"));
}

TEST_F(PlatformFilesTest, CreateNewRefusesATakenName) {
  Write("taken", "theirs");
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError,
                         [&] { OsOpen(Path("taken"), OsOpenMode::kCreateNew); }));
  EXPECT_EQ("theirs", Read("taken"));
}

TEST_F(PlatformFilesTest, SyncsAFileAndItsDirectory) {
  int handle = OsOpen(Path("f"), OsOpenMode::kReadWrite);
  OsWriteAt(handle, 0, "abc", 3);
  EXPECT_TRUE(RunErrorIs(0, [&] { OsSyncData(handle); }));
  OsClose(handle);
  EXPECT_TRUE(RunErrorIs(0, [&] { OsSyncDirectory(dir_.path().string()); }));
  EXPECT_TRUE(RunErrorIs(0, [&] { OsSyncDirectory(""); })) << "the current directory";
  EXPECT_TRUE(RunErrorIs(kPathNotFound, [&] { OsSyncDirectory(Path("missing")); }));
  EXPECT_EQ("abc", Read("f"));
}

// A stamp tells a file left alone from one rewritten in place (its size or
// time) or replaced by another of the same size and time (its identity).
TEST_F(PlatformFilesTest, AStampTellsWhetherTheFileIsStillTheSame) {
  EXPECT_FALSE(OsStampOf(Path("missing")).has_value());
  EXPECT_FALSE(OsStampOf(dir_.path().string()).has_value()) << "a directory has none";
  Write("report", "one");
  const std::optional<FileStamp> before = OsStampOf(Path("report"));
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(3, before->size);
  EXPECT_GE(before->modified.year, 2000);
  EXPECT_TRUE(SameFileStamp(*before, *OsStampOf(Path("report"))));

  Write("report", "longer");
  EXPECT_FALSE(SameFileStamp(*before, *OsStampOf(Path("report")))) << "rewritten";

  // Another file of the same size put in its place, its time set back to
  // the old one's would not pass either: the identity differs. Here the
  // copy simply keeps the first one alive under another name.
  Write("copy", "one");
  ASSERT_TRUE(OsLinkNoReplace(Path("copy"), Path("other")));
  const std::optional<FileStamp> copy = OsStampOf(Path("copy"));
  const std::optional<FileStamp> other = OsStampOf(Path("other"));
  ASSERT_TRUE(copy && other);
  EXPECT_TRUE(SameFileStamp(*copy, *other)) << "two names of one file";
  EXPECT_NE(before->fileIndex, copy->fileIndex);
}

}  // namespace
}  // namespace tovan
