// Files by channel and the lookups by name, against a real temporary
// directory that each test gets fresh and loses afterwards.
#include "files/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/test_support.h"
#include "os/fault_os.h"
#include "os/test_support.h"

namespace tovan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class FilesTest : public ::testing::Test {
 protected:
  // The name of `name` in the temporary directory.
  std::string Path(const std::string& name) const { return game_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const { game_.Write(name, bytes); }
  std::string Read(const std::string& name) const { return game_.Read(name); }
  // The names stored in the directory, sorted.
  std::vector<std::string> Names() const { return game_.Names(); }
  void MakeReadOnly(const std::string& name) const { game_.MakeReadOnly(name); }

  // Every line of a file, read until AtEndOfFile.
  std::vector<std::string> ReadAllLines(const std::string& name) {
    std::vector<std::string> lines;
    files_.OpenFile(Path(name), 1, FileMode::ForReading);
    while (!files_.AtEndOfFile(1)) lines.push_back(files_.ReadLine(1));
    return lines;
  }

  TestGameDir game_;
  const fs::path& dir_ = game_.path();
  FileChannels& files_ = game_.files();
};

TEST_F(FilesTest, ReadLineEndsLinesAtCrLfOrCrLf) {
  const std::string big(65535, 'x');  // puts the next byte on a read-buffer boundary
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    const char* remark;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, "CR LF, LF and CR each end a line"},
      {"a\n\rb", {"a", "", "b"}, "LF CR is two line ends"},
      {"abc\x1A" "def", {"abc"}, "Ctrl-Z ends the file"},
      {"a\r\x1A\rb\r", {"a"}, "nothing after a Ctrl-Z is read"},
      {"one\ntwo\n", {"one", "two"}, "a Unix file"},
      {"a\n\nb\n", {"a", "", "b"}, "empty line between LFs"},
      {"x\0y\r\n\0\r\n"s, {"xy", ""}, "NULs dropped"},
      {"a\r\rb", {"a", "", "b"}, "empty line; last line without CR"},
      {"a\r\n\r\n", {"a", ""}, "only one LF goes with each CR"},
      {"\"q, r\"  \r", {"\"q, r\"  "}, "no trimming, no field splitting"},
      {"\xEF\xBB\xBF" "14\r\nx\r\n", {"14", "x"}, "byte-order mark is not text"},
      {"\xEF\xBB\xBF", {}, "a byte-order mark alone is an empty file"},
      {"a\xEF\xBB\xBF" "b\n\xEF\xBB\xBF", {"a\xEF\xBB\xBF" "b", "\xEF\xBB\xBF"},
       "only at the very start"},
      {"\xEF\xBB" "x\n", {"\xEF\xBB" "x"}, "half a mark is text"},
      {big + "\r\ny\r\n", {big, "y"}, "CR LF split across reads"},
      {big + "\n\rz\r", {big, "", "z"}, "LF CR split across reads"},
      {big + "yz\r", {big + "yz"}, "text split across reads"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "case" + std::to_string(n++) + ".txt";
    Write(name, c.bytes);
    EXPECT_EQ(c.lines, ReadAllLines(name)) << c.remark;
    EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { files_.ReadLine(1); })) << c.remark;
    files_.CloseFile(1);

    // The loop's form reads the same lines, and nothing once they are read.
    files_.OpenFile(Path(name), 1, FileMode::ForReading);
    std::vector<std::string> lines;
    std::string line = "left from before";
    while (files_.ReadNextLine(1, line)) lines.push_back(line);
    EXPECT_EQ(c.lines, lines) << c.remark;
    EXPECT_EQ("", line) << c.remark;
    EXPECT_FALSE(files_.ReadNextLine(1, line)) << c.remark;
    files_.CloseFile(1);

    // So does the form that reads in place, ending each line where the
    // copying form ends it.
    files_.OpenFile(Path(name), 1, FileMode::ForReading);
    files_.OpenFile(Path(name), 2, FileMode::ForReading);
    lines.clear();
    std::string_view view;
    while (files_.ReadNextLineInPlace(1, view)) {
      lines.emplace_back(view);
      files_.ReadLine(2);
      EXPECT_EQ(files_.NextBytePosition(2), files_.NextBytePosition(1)) << c.remark;
    }
    EXPECT_EQ(c.lines, lines) << c.remark;
    EXPECT_TRUE(view.empty()) << c.remark;
    EXPECT_TRUE(files_.AtEndOfFile(2)) << c.remark;
    files_.CloseFile(1);
    files_.CloseFile(2);
  }
}

TEST_F(FilesTest, EachLineControlCountsWhereverItStandsInALine) {
  // Lines are searched several bytes at a time: every control byte is put
  // at every offset of the first two such steps, behind tabs and bytes just
  // above and below the controls that a coarse search could take for one.
  const std::string leads[] = {"abcdefghijklmnopq", "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t",
                               "\x1B\x1C\x7F\x80\xFF\x01\x0B\x0C\x0E\x19\x1B\x1C\x7F\x80\xFF\x01\x0B"};
  for (const std::string& lead : leads) {
    for (size_t at = 0; at <= lead.size(); ++at) {
      const std::string text = lead.substr(0, at);
      struct Case {
        char control;
        std::vector<std::string> lines;
      } cases[] = {
          {'\r', {text, "z"}},
          {'\n', {text, "z"}},
          {'\0', {text + "z"}},
          {'\x1A', text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text}},
      };
      for (const Case& c : cases) {
        const std::string remark = "offset " + std::to_string(at) + ", control " +
                                   std::to_string(static_cast<int>(c.control));
        Write("line.txt", text + c.control + "z\n");
        files_.OpenFile(Path("line.txt"), 1, FileMode::ForReading);
        std::vector<std::string> lines;
        std::string_view view;
        while (files_.ReadNextLineInPlace(1, view)) lines.emplace_back(view);
        EXPECT_EQ(c.lines, lines) << remark;
        files_.CloseFile(1);
        EXPECT_EQ(c.lines, ReadAllLines("line.txt")) << remark;
        files_.CloseFile(1);
      }
    }
  }
}

TEST_F(FilesTest, ReadingInPlacePastACtrlZDropsIt) {
  Write("log", "a\x1A" "b\r\nc\x1A\r\n");
  files_.OpenFile(Path("log"), 1, FileMode::ForReading);
  files_.ReadPastCtrlZ(1);
  std::vector<std::string> lines;
  std::string_view view;
  while (files_.ReadNextLineInPlace(1, view)) lines.emplace_back(view);
  EXPECT_EQ((std::vector<std::string>{"ab", "c"}), lines);
}

TEST_F(FilesTest, ReadLineOnEmptyFileIsPastEnd) {
  Write("empty", "");
  files_.OpenFile(Path("empty"), 1, FileMode::ForReading);
  EXPECT_TRUE(files_.AtEndOfFile(1));
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { files_.ReadLine(1); })) << "empty file";
}

TEST_F(FilesTest, ReadsLargeFileAndTracksPosition) {
  std::string bytes;
  const int kLines = 60000;
  for (int i = 0; i < kLines; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Write("big.lst", bytes);

  files_.OpenFile(Path("big.lst"), 1, FileMode::ForReading);
  EXPECT_EQ(1, files_.NextBytePosition(1));
  int count = 0;
  while (!files_.AtEndOfFile(1)) {
    ASSERT_EQ("line " + std::to_string(count), files_.ReadLine(1));
    ++count;
  }
  EXPECT_EQ(kLines, count);
  EXPECT_EQ(static_cast<int32_t>(bytes.size()) + 1, files_.NextBytePosition(1));
}

TEST_F(FilesTest, ChannelsOnOneFileReadIndependently) {
  Write("two", "first\r\nsecond\r\nthird\r\n");
  files_.OpenFile(Path("two"), 1, FileMode::ForReading);
  files_.OpenFile(Path("two"), 2, FileMode::ForReading);
  EXPECT_EQ("first", files_.ReadLine(1));
  EXPECT_EQ("second", files_.ReadLine(1));
  EXPECT_EQ(16, files_.NextBytePosition(1));
  EXPECT_EQ(1, files_.NextBytePosition(2));
  EXPECT_EQ("first", files_.ReadLine(2));
  EXPECT_EQ("third", files_.ReadLine(1));
  EXPECT_EQ(8, files_.NextBytePosition(2));
}

TEST_F(FilesTest, AppendPositionStopsAtFirstCtrlZOfLast128Bytes) {
  auto withCtrlZ = [](size_t size, const std::vector<size_t>& positions) {
    std::string bytes(size, 'a');
    for (size_t p : positions) bytes[p - 1] = '\x1A';
    return bytes;
  };
  struct Case {
    std::string bytes;
    int32_t position;
    const char* remark;
  } cases[] = {
      {"", 1, "empty file"},
      {"hello", 6, "no Ctrl-Z: length plus one"},
      {withCtrlZ(10, {8}), 8, "Ctrl-Z at byte 8 of 10"},
      {withCtrlZ(10, {3, 8}), 3, "the first of two"},
      {withCtrlZ(200, {72}), 201, "just outside the last 128 bytes"},
      {withCtrlZ(200, {73}), 73, "the first of the last 128 bytes"},
      {withCtrlZ(200, {10, 150, 190}), 150, "first within the window, not in the file"},
      {withCtrlZ(150000, {150000}), 150000, "last byte of a long file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "log" + std::to_string(n++);
    Write(name, c.bytes);
    files_.OpenFile(Path(name), 1, FileMode::ForAppending);
    EXPECT_EQ(c.position, files_.NextBytePosition(1)) << c.remark;
    files_.CloseFile(1);
    EXPECT_EQ(c.bytes, Read(name)) << c.remark << ": closing wrote something";
  }
}

TEST_F(FilesTest, AppendOpenCreatesMissingFile) {
  files_.OpenFile(Path("TOVAN.LOG"), 1, FileMode::ForAppending);
  EXPECT_EQ(1, files_.NextBytePosition(1));
  files_.CloseFile(1);
  EXPECT_EQ(std::vector<std::string>{"TOVAN.LOG"}, Names());
  EXPECT_EQ("", Read("TOVAN.LOG"));
}

TEST_F(FilesTest, ByteWritesGoWhereTheyArePlacedAndCutNothing) {
  Write("data", "0123456789");
  files_.OpenFile(Path("data"), 1, FileMode::ForBytes);
  EXPECT_EQ(1, files_.NextBytePosition(1));
  files_.MoveToPosition(1, 3);
  files_.WriteBytes(1, "xy");
  EXPECT_EQ(5, files_.NextBytePosition(1));
  files_.WriteBytes(1, "");
  files_.WriteBytes(1, std::string("\0Z", 2));
  EXPECT_EQ(7, files_.NextBytePosition(1));
  files_.MoveToPosition(1, 12);  // past the end: the gap reads as NULs
  files_.WriteBytes(1, "!");
  files_.CloseFile(1);
  EXPECT_EQ(std::string("01xy\0Z6789\0!", 12), Read("data"));
}

TEST_F(FilesTest, AppendingOverwritesTheCtrlZ) {
  Write("TOVAN.LOG", "old line\r\n\x1A");
  files_.OpenFile(Path("TOVAN.LOG"), 1, FileMode::ForAppending);
  int32_t position = files_.NextBytePosition(1);
  files_.CloseFile(1);
  files_.OpenFile(Path("TOVAN.LOG"), 1, FileMode::ForBytes);
  files_.MoveToPosition(1, position);
  files_.WriteBytes(1, "new line\r\n");
  files_.CloseFile(1);
  EXPECT_EQ("old line\r\nnew line\r\n", Read("TOVAN.LOG"));
}

TEST_F(FilesTest, NamesMatchWithoutRegardToCase) {
  Write("tovan.cfg", "14\r\n");
  files_.OpenFile(Path("TOVAN.CFG"), 1, FileMode::ForReading);
  EXPECT_EQ("14", files_.ReadLine(1));
  files_.CloseFile(1);

  // An existing file in another case is the one written, in every mode.
  Write("tovan.log", "a");
  files_.OpenFile(Path("TOVAN.LOG"), 1, FileMode::ForAppending);
  EXPECT_EQ(2, files_.NextBytePosition(1));
  files_.CloseFile(1);
  files_.OpenFile(Path("Tovan.Log"), 1, FileMode::ForBytes);
  files_.MoveToPosition(1, 2);
  files_.WriteBytes(1, "b");
  files_.CloseFile(1);
  EXPECT_EQ("ab", Read("tovan.log"));

  // A directory in another case, and a new file named as asked.
  fs::create_directory(dir_ / "netmail");
  files_.OpenFile(Path("NETMAIL/1.msg"), 1, FileMode::ForBytes);
  files_.CloseFile(1);
  EXPECT_TRUE(fs::exists(dir_ / "netmail" / "1.msg"));

  EXPECT_EQ((std::vector<std::string>{"netmail", "tovan.cfg", "tovan.log"}), Names());
}

TEST_F(FilesTest, NamesInALargeDirectoryMatchWithoutRegardToCase) {
  // Among many entries a short name is looked up spelling by spelling rather
  // than by reading the whole directory; what it resolves to is the same.
  for (int n = 2; n <= 1000; ++n) Write(std::to_string(n) + ".msg", "");
  Write("12A.MSG", "upper");
  Write("Ab.msg", "mixed");
  struct Case {
    const char* asked;
    const char* content;
  } cases[] = {{"12a.msg", "upper"}, {"12A.MSG", "upper"}, {"aB.MSG", "mixed"},
               {"AB.Msg", "mixed"}, {"ab.msg", "mixed"}};
  for (const Case& c : cases) {
    files_.OpenFile(Path(c.asked), 1, FileMode::ForReading);
    EXPECT_EQ(c.content, files_.ReadLine(1)) << c.asked;
    files_.CloseFile(1);
  }
  // A name that no spelling matches keeps the one it was given.
  files_.OpenFile(Path("7b.MSG"), 1, FileMode::ForBytes);
  files_.CloseFile(1);
  std::vector<std::string> names = Names();
  EXPECT_EQ(999u + 3u, names.size());  // the messages, the two above and the new one
  EXPECT_TRUE(std::find(names.begin(), names.end(), "7b.MSG") != names.end());
}

TEST_F(FilesTest, OpenErrors) {
  Write("readonly.rst", "x");
  MakeReadOnly("readonly.rst");
  fs::create_directory(dir_ / "folder");
  struct Case {
    std::string name;
    FileMode mode;
    int error;
    const char* remark;
  } cases[] = {
      {"missing.cfg", FileMode::ForReading, kFileNotFound, "missing file"},
      {"nodir/bbs.cfg", FileMode::ForReading, kPathNotFound, "missing directory"},
      {"nodir/1.msg", FileMode::ForBytes, kPathNotFound, "missing directory, writing"},
      {"nodir/TOVAN.LOG", FileMode::ForAppending, kPathNotFound, "missing directory, appending"},
      {"folder", FileMode::ForReading, kPathFileAccessError, "a directory"},
      {"folder", FileMode::ForBytes, kPathFileAccessError, "a directory, writing"},
      {"readonly.rst", FileMode::ForBytes, kPathFileAccessError, "read-only file, writing"},
      {"READONLY.RST", FileMode::ForAppending, kPathFileAccessError, "read-only file, appending"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RunErrorIs(c.error, [&] { files_.OpenFile(Path(c.name), 1, c.mode); })) << c.remark;
  }
  EXPECT_EQ(1, files_.NextFreeChannel()) << "a failed open took its channel";
  for (FileMode mode : {FileMode::ForReading, FileMode::ForBytes}) {
    try {
      files_.OpenFile("folder", 1, mode);
      ADD_FAILURE() << "a directory opened";
    } catch (const RunError& error) {
      EXPECT_EQ("File: folder is not a regular file", error.Explanation());
    }
  }

  files_.OpenFile(Path("readonly.rst"), 1, FileMode::ForReading);
  EXPECT_EQ("x", files_.ReadLine(1));
}

TEST_F(FilesTest, ChannelErrors) {
  Write("f", "line\r\n");
  const std::string f = Path("f");
  for (int channel : {0, -1, 256, 1000}) {
    EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] {
      files_.OpenFile(f, channel, FileMode::ForReading);
    })) << "open channel " + std::to_string(channel);
  }
  files_.OpenFile(f, 255, FileMode::ForReading);
  files_.OpenFile(f, 7, FileMode::ForReading);
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.OpenFile(f, 7, FileMode::ForBytes); }))
      << "channel already open";
  EXPECT_EQ("line", files_.ReadLine(7)) << "the refused open disturbed the open channel";

  // Channels that are not open.
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.ReadLine(3); })) << "ReadLine";
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.AtEndOfFile(3); })) << "AtEndOfFile";
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.NextBytePosition(300); }))
      << "NextBytePosition";
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.MoveToPosition(0, 1); }))
      << "MoveToPosition";
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.WriteBytes(3, "x"); })) << "WriteBytes";
  files_.CloseFile(3);
  files_.CloseFile(0);
  files_.CloseFile(999);

  files_.CloseFile(7);
  EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { files_.ReadLine(7); }))
      << "ReadLine after CloseFile";
}

TEST_F(FilesTest, NextFreeChannelIsTheLowestFree) {
  Write("f", "");
  const std::string f = Path("f");
  EXPECT_EQ(1, files_.NextFreeChannel());
  files_.OpenFile(f, 1, FileMode::ForReading);
  files_.OpenFile(f, 3, FileMode::ForReading);
  EXPECT_EQ(2, files_.NextFreeChannel());
  for (int channel = 2; channel <= kMaxChannel; ++channel) {
    if (channel != 3) files_.OpenFile(f, channel, FileMode::ForReading);
  }
  EXPECT_TRUE(RunErrorIs(kTooManyFiles, [&] { files_.NextFreeChannel(); })) << "every channel open";
  files_.CloseFile(200);
  EXPECT_EQ(200, files_.NextFreeChannel());
  files_.CloseAllFiles();
  EXPECT_EQ(1, files_.NextFreeChannel());
}

// Each table has its channels to itself: the same number names another file
// in each, closing one table's leaves the other's open, and a table that goes
// closes what it holds.
TEST(FileChannelsTest, TwoTablesShareNoChannel) {
  TestGameDir dir;
  dir.Write("a", "from a\r\n");
  dir.Write("b", "from b\r\n");
  FaultOs os(TestSystemOs());
  {
    FileChannels one(os);
    FileChannels other(os);
    one.OpenFile("a", 1, FileMode::ForReading);
    EXPECT_EQ(1, other.NextFreeChannel()) << "a channel open in one table is taken in the other";
    other.OpenFile("b", 1, FileMode::ForReading);
    EXPECT_EQ("from a", one.ReadLine(1));
    EXPECT_EQ("from b", other.ReadLine(1));
    one.OpenFile("b", 2, FileMode::ForReading);
    one.CloseAllFiles();
    EXPECT_TRUE(RunErrorIs(kBadFileNameOrNumber, [&] { one.ReadLine(1); }));
    EXPECT_TRUE(other.AtEndOfFile(1)) << "closing one table closed the other's channel";
    other.OpenFile("a", 2, FileMode::ForReading);
    EXPECT_EQ(2, os.OpenFiles());
  }
  EXPECT_EQ(0, os.OpenFiles()) << "a table that goes leaves files open";
}

TEST_F(FilesTest, ModeErrors) {
  Write("f", "line\r\n");
  const std::string f = Path("f");
  files_.OpenFile(f, 1, FileMode::ForReading);
  files_.OpenFile(f, 2, FileMode::ForAppending);
  files_.OpenFile(f, 3, FileMode::ForBytes);
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.WriteBytes(1, "x"); }))
      << "WriteBytes ForReading";
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.WriteBytes(2, "x"); }))
      << "WriteBytes ForAppending";
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.AtEndOfFile(2); }))
      << "AtEndOfFile ForAppending";
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.ReadLine(2); })) << "ReadLine ForAppending";
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.ReadLine(3); })) << "ReadLine ForBytes";
  for (int channel : {2, 3}) {
    std::string line;
    EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.ReadNextLine(channel, line); }))
        << "ReadNextLine on channel " + std::to_string(channel);
  }
  EXPECT_TRUE(RunErrorIs(kBadFileMode, [&] { files_.MoveToPosition(1, 2); }))
      << "MoveToPosition ForReading";
  for (int32_t position : {0, -1, -2147483647 - 1}) {
    EXPECT_TRUE(RunErrorIs(kBadRecordNumber, [&] { files_.MoveToPosition(3, position); }))
        << "MoveToPosition " + std::to_string(position);
  }
  EXPECT_EQ("line\r\n", Read("f"));
}

TEST_F(FilesTest, ByteChannelEndOfFileFollowsPosition) {
  Write("f", "abc");
  files_.OpenFile(Path("f"), 1, FileMode::ForBytes);
  EXPECT_FALSE(files_.AtEndOfFile(1));
  files_.MoveToPosition(1, 4);
  EXPECT_TRUE(files_.AtEndOfFile(1));
}

TEST_F(FilesTest, FileExistsMeansAnOrdinaryFile) {
  Write("Email.dat", "");
  Write(".hidden", "");
  fs::create_directory(dir_ / "coord.key");
  // (Where no symbolic link can be made, as with mingw, the links are left out.)
  std::error_code noLinks;
  fs::create_symlink(dir_ / "Email.dat", dir_ / "link.dat", noLinks);  // names an ordinary file
  if (!noLinks)
    fs::create_directory_symlink(dir_ / "coord.key", dir_ / "dlink.key");  // names a directory
  EXPECT_TRUE(FileExists(TestSystemOs(), Path("email.dat")));
  EXPECT_TRUE(FileExists(TestSystemOs(), Path("EMAIL.DAT")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path("HOLD.DAT")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path(".hidden")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path("coord.key"))) << "a directory is no file";
  EXPECT_TRUE(noLinks || FileExists(TestSystemOs(), Path("LINK.DAT")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path("dlink.key")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path("nodir/email.dat")));
  EXPECT_FALSE(FileExists(TestSystemOs(), Path("Email.da?"))) << "no wildcards";

  // For the league's own files what is there but no file is refused, not
  // passed over as missing; a link that leads nowhere is missing.
  if (!noLinks) fs::create_symlink(dir_ / "gone", dir_ / "dangling.dat");
  EXPECT_TRUE(RegularFileExists(TestSystemOs(), Path("EMAIL.DAT")));
  EXPECT_FALSE(RegularFileExists(TestSystemOs(), Path("HOLD.DAT")));
  EXPECT_FALSE(RegularFileExists(TestSystemOs(), Path("dangling.dat")));
  for (const char* name : {"coord.key", "DLINK.KEY"}) {
    if (noLinks && name[0] == 'D') continue;
    try {
      RegularFileExists(TestSystemOs(), name);
      ADD_FAILURE() << name << " passed";
    } catch (const RunError& error) {
      EXPECT_EQ(kPathFileAccessError, error.number()) << name;
      EXPECT_EQ("File: " + std::string(name) + " is not a regular file", error.Explanation());
    }
  }

  // The directory part is matched without regard to case too.
  Write("netmail/41.msg", "");
  EXPECT_TRUE(FileExists(TestSystemOs(), Path("NetMail/41.MSG")));
}

TEST_F(FilesTest, NamesLookedUpTogetherAnswerAsEachAlone) {
  Write("Email.dat", "");
  Write(".hidden", "");
  Write("netmail/41.msg", "");
  fs::create_directory(dir_ / "coord.key");
  // On a file system that tells the cases apart, an ordinary file of the
  // name counts whatever else bears it in another case.
  fs::create_directory(dir_ / "hold.dat");
  std::error_code caseBlind;
  std::ofstream(dir_ / "HOLD.DAT").close();
  const bool bothCases = fs::is_regular_file(dir_ / "HOLD.DAT", caseBlind);
  const std::vector<Text> names = {"EMAIL.DAT", "email.dat", "MOK.EXE",   ".hidden",
                                   "coord.key", "HOLD.DAT",  "Email.da?", "NetMail/41.MSG",
                                   "netmail/42.msg", "nodir/email.dat"};
  const NamesLookedUp together(TestSystemOs(), names);
  for (const Text& name : names) {
    if (name == "HOLD.DAT" && !bothCases) continue;
    EXPECT_EQ(FileExists(TestSystemOs(), name), together.FileExists(name)) << name;
    auto alone = [&] { return RegularFileExists(TestSystemOs(), name); };
    auto fromTogether = [&] { return together.RegularFileExists(name); };
    if (name == "coord.key") {
      EXPECT_TRUE(RunErrorIs(kPathFileAccessError, alone));
      EXPECT_TRUE(RunErrorIs(kPathFileAccessError, fromTogether));
    } else {
      EXPECT_EQ(alone(), fromTogether()) << name;
    }
  }
  EXPECT_TRUE(together.FileExists("email.dat"));
  EXPECT_TRUE(together.FileExists("NetMail/41.MSG"));
  EXPECT_FALSE(together.FileExists("netmail/42.msg"));
}

TEST_F(FilesTest, DeleteFilesRemovesEveryCaseOfTheName) {
  // Where names ignore case (Windows), the spellings are one file, and no
  // directory can share its name.
  const bool oneSpelling = TestSystemOs().SameEntryName("tovan.rst", "TOVAN.RST");
  for (const char* name : {"tovan.rst", "TOVAN.RST", "tovan.rstx", ".tovan.rst", "keep.txt"})
    Write(name, "");
  std::vector<std::string> left = {".tovan.rst", "keep.txt", "tovan.rstx"};
  if (!oneSpelling) {
    fs::create_directory(dir_ / "ToVaN.rst");
    left.insert(left.begin() + 1, "ToVaN.rst");
  }
  DeleteFiles(TestSystemOs(), Path("Tovan.Rst"));
  EXPECT_EQ(left, Names());

  DeleteFiles(TestSystemOs(), Path("KEEP.TXT"));
  left.erase(std::find(left.begin(), left.end(), "keep.txt"));
  EXPECT_EQ(left, Names());
}

TEST_F(FilesTest, DeleteFilesErrors) {
  fs::create_directory(dir_ / "5.msg");
  Write(".hidden.msg", "");
  Write("tovan.rst", "");
  MakeReadOnly("tovan.rst");
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(TestSystemOs(), Path("5.msg")); }))
      << "a directory";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(TestSystemOs(), Path(".hidden.msg")); }))
      << "a hidden file";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(TestSystemOs(), Path("nodir/5.msg")); }))
      << "missing directory";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(TestSystemOs(), Path("none.rst")); }))
      << "no match";
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError, [&] {
    DeleteFiles(TestSystemOs(), Path("TOVAN.RST"));
  })) << "read-only file";
  EXPECT_TRUE(fs::exists(dir_ / "tovan.rst"));
}

}  // namespace
}  // namespace tovan
