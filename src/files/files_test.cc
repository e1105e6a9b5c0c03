// SPDX-License-Identifier: GPL-2.0-or-later
// The file objects and the lookups by name, against a directory that each
// test gets fresh and loses afterwards: a real temporary one, and the root
// of a disk in memory under either platform's name rules.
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

class FilesTest : public ::testing::TestWithParam<TestDisk> {
 protected:
  // The name of `name` in the temporary directory.
  std::string Path(const std::string& name) const { return game_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const { game_.Write(name, bytes); }
  std::string Read(const std::string& name) const { return game_.Read(name); }
  // The names stored in the directory, sorted.
  std::vector<std::string> Names() const { return game_.Names(); }
  void MakeReadOnly(const std::string& name) const { game_.MakeReadOnly(name); }

  // Every line of a file, read until AtEndOfFile; then a ReadLine must be
  // refused.
  std::vector<std::string> ReadAllLines(const std::string& name) {
    std::vector<std::string> lines;
    ReadingFile file(os_, Path(name));
    while (!file.AtEndOfFile()) lines.push_back(file.ReadLine());
    EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { file.ReadLine(); })) << name;
    return lines;
  }

  TestGameDir game_{GetParam()};
  Os& os_ = game_.os();
};

INSTANTIATE_TEST_SUITE_P(Disks, FilesTest, TestDisks(), TestDiskName);

TEST_P(FilesTest, ReadLineEndsLinesAtCrLfOrCrLf) {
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

    // The loop's form reads the same lines, and nothing once they are read.
    {
      ReadingFile file(os_, Path(name));
      std::vector<std::string> lines;
      std::string line = "left from before";
      while (file.ReadNextLine(line)) lines.push_back(line);
      EXPECT_EQ(c.lines, lines) << c.remark;
      EXPECT_EQ("", line) << c.remark;
      EXPECT_FALSE(file.ReadNextLine(line)) << c.remark;
    }

    // So does the form that reads in place, ending each line where the
    // copying form ends it.
    ReadingFile inPlace(os_, Path(name));
    ReadingFile copying(os_, Path(name));
    std::vector<std::string> lines;
    std::string_view view;
    while (inPlace.ReadNextLineInPlace(view)) {
      lines.emplace_back(view);
      copying.ReadLine();
      EXPECT_EQ(copying.NextBytePosition(), inPlace.NextBytePosition()) << c.remark;
    }
    EXPECT_EQ(c.lines, lines) << c.remark;
    EXPECT_TRUE(view.empty()) << c.remark;
    EXPECT_TRUE(copying.AtEndOfFile()) << c.remark;

    // Read in code page 437 (a search that also stops at a byte above 7Fh),
    // a file that is no UTF-8 of a byte above 7Fh gives the same lines,
    // both ways.
    if (c.remark != std::string("only at the very start")) {
      for (bool inPlaceForm : {true, false}) {
        ReadingFile coded(os_, Path(name), TextCoding::kCodePage437);
        std::vector<std::string> codedLines;
        std::string text;
        while (inPlaceForm ? coded.ReadNextLineInPlace(view) : coded.ReadNextLine(text))
          codedLines.emplace_back(inPlaceForm ? std::string(view) : text);
        EXPECT_EQ(c.lines, codedLines) << c.remark;
      }
    }
  }
}

TEST_P(FilesTest, EachLineControlCountsWhereverItStandsInALine) {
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
        std::vector<std::string> lines;
        {
          ReadingFile file(os_, Path("line.txt"));
          std::string_view view;
          while (file.ReadNextLineInPlace(view)) lines.emplace_back(view);
        }
        EXPECT_EQ(c.lines, lines) << remark;
        EXPECT_EQ(c.lines, ReadAllLines("line.txt")) << remark;
        // The same read in code page 437, whose search stops at a byte
        // above 7Fh too (these bytes are no UTF-8).
        lines.clear();
        {
          ReadingFile file(os_, Path("line.txt"), TextCoding::kCodePage437);
          std::string_view view;
          while (file.ReadNextLineInPlace(view)) lines.emplace_back(view);
        }
        EXPECT_EQ(c.lines, lines) << remark << ", in code page 437";
      }
    }
  }
}

// A league text file is read in code page 437: a UTF-8 one turned into it,
// the whole file deciding, and anything else byte for byte.
TEST_P(FilesTest, LeagueTextIsReadInCodePage437) {
  const std::string big(70000, 'x');  // longer than one read of the buffer
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<int> unmappedLines;
    const char* remark;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F" "e\r\nCaf\xC3\xA9\r\n", {"Gr\x81\xE1" "e", "Caf\x82"}, {}, "UTF-8"},
      {"\xEF\xBB\xBF" "Caf\xC3\xA9\n\xE2\x80\x94\n", {"Caf\x82", "?"}, {2}, "with its mark"},
      {"\xEF\xBB\xBF" "plain\n", {"plain"}, {}, "ASCII after a mark"},
      {"Caf\x82\r\n\xC9\xCD\xBB\r\n", {"Caf\x82", "\xC9\xCD\xBB"}, {}, "code page 437"},
      {"Caf\xC3\xA9\x1A\xFF\xFE", {"Caf\x82"}, {}, "nothing after a Ctrl-Z counts"},
      {big + "\n" + "\xC3\xA9\r\n", {big, "\x82"}, {}, "UTF-8 past the first read"},
      {"\xC3\xA9\n" + big + "\n\x82\n", {"\xC3\xA9", big, "\x82"}, {},
       "code page 437 past the first read decides"},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "league" + std::to_string(n++) + ".txt";
    Write(name, c.bytes);
    ReadingFile file(os_, Path(name), TextCoding::kCodePage437);
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadNextLine(line)) lines.push_back(line);
    EXPECT_EQ(c.lines, lines) << c.remark;
    std::vector<int> unmappedLines;
    for (const UnmappedCharacter& u : file.Unmapped()) unmappedLines.push_back(u.lineNumber);
    EXPECT_EQ(c.unmappedLines, unmappedLines) << c.remark;
  }
}

// A file read in code page 437 is settled as far as its lines are read, and
// as a whole when asked for what it could not turn.
TEST_P(FilesTest, LeagueTextSettledAsItIsRead) {
  Write("nodes.txt", "1\r\n" + std::string(9000, 'n') + "\r\nCaf\xC3\xA9 \xE2\x80\x94\r\n");
  {
    ReadingFile file(os_, Path("nodes.txt"), TextCoding::kCodePage437);
    std::string_view line;
    ASSERT_TRUE(file.ReadNextLineInPlace(line));
    EXPECT_EQ("1", line);
    ASSERT_EQ(1u, file.Unmapped().size());
    EXPECT_EQ(3, file.Unmapped()[0].lineNumber);
    ASSERT_TRUE(file.ReadNextLineInPlace(line));
    ASSERT_TRUE(file.ReadNextLineInPlace(line));
    EXPECT_EQ("Caf\x82 ?", line);
  }
  ReadingFile file(os_, Path("nodes.txt"), TextCoding::kCodePage437);
  std::string line;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(file.ReadNextLine(line));
  EXPECT_EQ("Caf\x82 ?", line);
  EXPECT_FALSE(file.ReadNextLine(line));
}

TEST_P(FilesTest, ReadLineOnEmptyFileIsPastEnd) {
  Write("empty", "");
  ReadingFile file(os_, Path("empty"));
  EXPECT_TRUE(file.AtEndOfFile());
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] { file.ReadLine(); })) << "empty file";
}

TEST_P(FilesTest, ReadsLargeFileAndTracksPosition) {
  std::string bytes;
  const int kLines = 60000;
  for (int i = 0; i < kLines; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  Write("big.lst", bytes);

  ReadingFile file(os_, Path("big.lst"));
  EXPECT_EQ(1, file.NextBytePosition());
  int count = 0;
  while (!file.AtEndOfFile()) {
    ASSERT_EQ("line " + std::to_string(count), file.ReadLine());
    ++count;
  }
  EXPECT_EQ(kLines, count);
  EXPECT_EQ(static_cast<int32_t>(bytes.size()) + 1, file.NextBytePosition());
}

TEST_P(FilesTest, TwoOpensOfOneFileReadIndependently) {
  Write("two", "first\r\nsecond\r\nthird\r\n");
  ReadingFile one(os_, Path("two"));
  ReadingFile other(os_, Path("two"));
  EXPECT_EQ("first", one.ReadLine());
  EXPECT_EQ("second", one.ReadLine());
  EXPECT_EQ(16, one.NextBytePosition());
  EXPECT_EQ(1, other.NextBytePosition());
  EXPECT_EQ("first", other.ReadLine());
  EXPECT_EQ("third", one.ReadLine());
  EXPECT_EQ(8, other.NextBytePosition());
}

TEST_P(FilesTest, AppendPositionStopsAtFirstCtrlZOfLast128Bytes) {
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
    EXPECT_EQ(c.position, AppendingFile(os_, Path(name)).NextBytePosition()) << c.remark;
    EXPECT_EQ(c.bytes, Read(name)) << c.remark << ": closing wrote something";
  }
}

TEST_P(FilesTest, AppendOpenCreatesMissingFile) {
  EXPECT_EQ(1, AppendingFile(os_, Path("TOVAN.LOG")).NextBytePosition());
  EXPECT_EQ(std::vector<std::string>{"TOVAN.LOG"}, Names());
  EXPECT_EQ("", Read("TOVAN.LOG"));
}

TEST_P(FilesTest, WritesFollowOneAnotherFromTheAppendPosition) {
  Write("TOVAN.LOG", "old line\r\n\x1A" "\x1A");
  {
    AppendingFile log(os_, Path("TOVAN.LOG"));
    log.WriteBytes("new");
    EXPECT_EQ(14, log.NextBytePosition());
    log.WriteBytes("");
    log.WriteBytes(std::string("\0\r\n", 3));
  }
  EXPECT_EQ("old line\r\nnew\0\r\n"s, Read("TOVAN.LOG"));
  // A write cuts nothing behind it.
  Write("TOVAN.rst", "ab\x1A\x1A" "cd");
  AppendingFile(os_, Path("TOVAN.rst")).WriteBytes("X");
  EXPECT_EQ("abX\x1A" "cd", Read("TOVAN.rst"));
}

TEST_P(FilesTest, NamesMatchWithoutRegardToCase) {
  Write("tovan.cfg", "14\r\n");
  EXPECT_EQ("14", ReadingFile(os_, Path("TOVAN.CFG")).ReadLine());

  // An existing file in another case is the one written.
  Write("tovan.log", "a");
  {
    AppendingFile log(os_, Path("Tovan.Log"));
    EXPECT_EQ(2, log.NextBytePosition());
    log.WriteBytes("b");
  }
  EXPECT_EQ("ab", Read("tovan.log"));

  // A directory in another case, and a new file named as asked.
  game_.MakeDirectory("netmail");
  { AppendingFile made(os_, Path("NETMAIL/1.msg")); }
  EXPECT_EQ((std::vector<std::string>{"1.msg"}), game_.Names("netmail"));

  EXPECT_EQ((std::vector<std::string>{"netmail", "tovan.cfg", "tovan.log"}), Names());
}

TEST_P(FilesTest, NamesInALargeDirectoryMatchWithoutRegardToCase) {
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
  for (const Case& c : cases)
    EXPECT_EQ(c.content, ReadingFile(os_, Path(c.asked)).ReadLine()) << c.asked;
  // A name that no spelling matches keeps the one it was given.
  { AppendingFile made(os_, Path("7b.MSG")); }
  std::vector<std::string> names = Names();
  EXPECT_EQ(999u + 3u, names.size());  // the messages, the two above and the new one
  EXPECT_TRUE(std::find(names.begin(), names.end(), "7b.MSG") != names.end());
}

TEST_P(FilesTest, OpenErrors) {
  Write("readonly.rst", "x");
  MakeReadOnly("readonly.rst");
  game_.MakeDirectory("folder");
  struct Case {
    std::string name;
    bool reading;
    int error;
    const char* remark;
  } cases[] = {
      {"missing.cfg", true, kFileNotFound, "missing file"},
      {"nodir/bbs.cfg", true, kPathNotFound, "missing directory"},
      {"nodir/TOVAN.LOG", false, kPathNotFound, "missing directory, appending"},
      {"folder", true, kPathFileAccessError, "a directory"},
      {"folder", false, kPathFileAccessError, "a directory, appending"},
      {"READONLY.RST", false, kPathFileAccessError, "read-only file, appending"},
  };
  FaultOs counting(os_);
  for (const Case& c : cases) {
    EXPECT_TRUE(RunErrorIs(c.error, [&] {
      if (c.reading)
        ReadingFile(counting, Path(c.name));
      else
        AppendingFile(counting, Path(c.name));
    })) << c.remark;
  }
  EXPECT_EQ(0, counting.OpenFiles()) << "a refused open left a file open";
  for (bool reading : {true, false}) {
    try {
      if (reading)
        ReadingFile(os_, "folder");
      else
        AppendingFile(os_, "folder");
      ADD_FAILURE() << "a directory opened";
    } catch (const RunError& error) {
      EXPECT_EQ("File: folder is not a regular file", error.Explanation());
    }
  }

  EXPECT_EQ("x", ReadingFile(os_, Path("readonly.rst")).ReadLine());
}

// A file closes itself when it goes, also when a read or a write throws on
// the way: nothing stays open until the run ends.
TEST_P(FilesTest, AFileClosesItselfWhenAStepThrows) {
  Write("short.cfg", "one line\r\n");
  FaultOs counting(os_);
  EXPECT_TRUE(RunErrorIs(kInputPastEndOfFile, [&] {
    ReadingFile file(counting, Path("short.cfg"));
    file.ReadLine();
    EXPECT_EQ(1, counting.OpenFiles());
    file.ReadLine();
  }));
  EXPECT_EQ(0, counting.OpenFiles()) << "reading";
  counting.Refuse(FaultStep::kWrite, 1, kDiskFull);
  EXPECT_TRUE(RunErrorIs(kDiskFull, [&] { AppendingFile(counting, Path("log")).WriteBytes("x"); }));
  EXPECT_EQ(0, counting.OpenFiles()) << "appending";
  EXPECT_EQ("", Read("log"));
}

// A file object can be moved, into a container or out of the step that
// opened it, and reads on where it stood; only the last owner closes it.
TEST_P(FilesTest, AFileMovesWithItsPlace) {
  Write("two", "first\r\nsecond\r\n");
  FaultOs counting(os_);
  std::vector<ReadingFile> files;
  {
    ReadingFile file(counting, Path("two"));
    EXPECT_EQ("first", file.ReadLine());
    files.push_back(std::move(file));
  }
  EXPECT_EQ(1, counting.OpenFiles());
  EXPECT_EQ("second", files.back().ReadLine());
  EXPECT_EQ(16, files.back().NextBytePosition());
  files.clear();
  EXPECT_EQ(0, counting.OpenFiles());
}

TEST_P(FilesTest, FileExistsMeansAnOrdinaryFile) {
  Write("Email.dat", "");
  Write(".hidden", "");
  game_.MakeHidden(".hidden");
  game_.MakeDirectory("coord.key");
  // (Where no symbolic link can be made, as with mingw or in memory, the
  // links are left out.)
  std::error_code noLinks = std::make_error_code(std::errc::not_supported);
  const fs::path dir_ = game_.path();
  if (!game_.InMemory())
    fs::create_symlink(dir_ / "Email.dat", dir_ / "link.dat", noLinks);  // names an ordinary file
  if (!noLinks)
    fs::create_directory_symlink(dir_ / "coord.key", dir_ / "dlink.key");  // names a directory
  EXPECT_TRUE(FileExists(os_, Path("email.dat")));
  EXPECT_TRUE(FileExists(os_, Path("EMAIL.DAT")));
  EXPECT_FALSE(FileExists(os_, Path("HOLD.DAT")));
  EXPECT_FALSE(FileExists(os_, Path(".hidden")));
  EXPECT_FALSE(FileExists(os_, Path("coord.key"))) << "a directory is no file";
  EXPECT_TRUE(noLinks || FileExists(os_, Path("LINK.DAT")));
  EXPECT_FALSE(FileExists(os_, Path("dlink.key")));
  EXPECT_FALSE(FileExists(os_, Path("nodir/email.dat")));
  EXPECT_FALSE(FileExists(os_, Path("Email.da?"))) << "no wildcards";

  // For the league's own files what is there but no file is refused, not
  // passed over as missing; a link that leads nowhere is missing.
  if (!noLinks) fs::create_symlink(dir_ / "gone", dir_ / "dangling.dat");
  EXPECT_TRUE(RegularFileExists(os_, Path("EMAIL.DAT")));
  EXPECT_FALSE(RegularFileExists(os_, Path("HOLD.DAT")));
  EXPECT_FALSE(RegularFileExists(os_, Path("dangling.dat")));
  for (const char* name : {"coord.key", "DLINK.KEY"}) {
    if (noLinks && name[0] == 'D') continue;
    try {
      RegularFileExists(os_, name);
      ADD_FAILURE() << name << " passed";
    } catch (const RunError& error) {
      EXPECT_EQ(kPathFileAccessError, error.number()) << name;
      EXPECT_EQ("File: " + std::string(name) + " is not a regular file", error.Explanation());
    }
  }

  // The directory part is matched without regard to case too.
  Write("netmail/41.msg", "");
  EXPECT_TRUE(FileExists(os_, Path("NetMail/41.MSG")));
}

TEST_P(FilesTest, NamesLookedUpTogetherAnswerAsEachAlone) {
  Write("Email.dat", "");
  Write(".hidden", "");
  game_.MakeHidden(".hidden");
  Write("netmail/41.msg", "");
  game_.MakeDirectory("coord.key");
  // On a file system that tells the cases apart, an ordinary file of the
  // name counts whatever else bears it in another case.
  game_.MakeDirectory("hold.dat");
  const bool bothCases = !os_.SameEntryName("HOLD.DAT", "hold.dat");
  if (bothCases) Write("HOLD.DAT", "");
  const std::vector<Text> names = {"EMAIL.DAT", "email.dat", "MOK.EXE",   ".hidden",
                                   "coord.key", "HOLD.DAT",  "Email.da?", "NetMail/41.MSG",
                                   "netmail/42.msg", "nodir/email.dat"};
  const NamesLookedUp together(os_, names);
  for (const Text& name : names) {
    if (name == "HOLD.DAT" && !bothCases) continue;
    EXPECT_EQ(FileExists(os_, name), together.FileExists(name)) << name;
    auto alone = [&] { return RegularFileExists(os_, name); };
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

TEST_P(FilesTest, DeleteFilesRemovesEveryCaseOfTheName) {
  // Where names ignore case (Windows), the spellings are one file, and no
  // directory can share its name.
  const bool oneSpelling = os_.SameEntryName("tovan.rst", "TOVAN.RST");
  for (const char* name : {"tovan.rst", "TOVAN.RST", "tovan.rstx", ".tovan.rst", "keep.txt"})
    Write(name, "");
  game_.MakeHidden(".tovan.rst");
  std::vector<std::string> left = {".tovan.rst", "keep.txt", "tovan.rstx"};
  if (!oneSpelling) {
    game_.MakeDirectory("ToVaN.rst");
    left.insert(left.begin() + 1, "ToVaN.rst");
  }
  DeleteFiles(os_, Path("Tovan.Rst"));
  EXPECT_EQ(left, Names());

  DeleteFiles(os_, Path("KEEP.TXT"));
  left.erase(std::find(left.begin(), left.end(), "keep.txt"));
  EXPECT_EQ(left, Names());
}

TEST_P(FilesTest, DeleteFilesErrors) {
  game_.MakeDirectory("5.msg");
  Write(".hidden.msg", "");
  game_.MakeHidden(".hidden.msg");
  Write("tovan.rst", "");
  MakeReadOnly("tovan.rst");
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(os_, Path("5.msg")); }))
      << "a directory";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(os_, Path(".hidden.msg")); }))
      << "a hidden file";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(os_, Path("nodir/5.msg")); }))
      << "missing directory";
  EXPECT_TRUE(RunErrorIs(kFileNotFound, [&] { DeleteFiles(os_, Path("none.rst")); }))
      << "no match";
  EXPECT_TRUE(RunErrorIs(kPathFileAccessError, [&] {
    DeleteFiles(os_, Path("TOVAN.RST"));
  })) << "read-only file";
  EXPECT_TRUE(game_.Exists("tovan.rst"));
}

}  // namespace
}  // namespace tovan
