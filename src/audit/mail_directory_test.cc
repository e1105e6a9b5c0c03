// SPDX-License-Identifier: GPL-2.0-or-later
// Line 5 of bbs.cfg read as the game's DOS path, on a system that parts
// paths with "/" and on one that parts them with "\" (each on the system's
// own Os, whichever it is, with that separator).
#include "audit/mail_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/test_support.h"
#include "os/os_wrapper.h"

namespace tovan {
namespace {

// The system's Os as Linux or Windows names paths, whichever it runs on:
// `separator` its separator.
class SeparatorOs final : public OsWrapper {
 public:
  SeparatorOs(Os& target, char separator) : OsWrapper(target), separator_(separator) {}
  // MailDirectoryOf chooses between its DOS and "/" rules by this character alone, so both sets
  // can be tested on either system.
  char PathSeparator() override { return separator_; }

 private:
  char separator_;
};

const std::vector<DriveMapping> kDrives = {{'C', "/srv/dos/c"}, {'D', "drive_d/"}};

TEST(MailDirectoryTest, LineFiveOnTheHost) {
  TestGameDir dir;
  SeparatorOs os(dir.os(), '/');
  struct {
    const char* line5;
    const char* onHost;
  } cases[] = {
      {"C:\\FIDO\\NETMAIL", "/srv/dos/c/FIDO/NETMAIL"},
      {"c:\\fido\\.\\netmail\\", "/srv/dos/c/fido/netmail"},
      {"C:/FIDO//NETMAIL", "/srv/dos/c/FIDO/NETMAIL"},
      {"C:\\FIDO\\..\\NETMAIL", "/srv/dos/c/NETMAIL"},
      {"C:\\", "/srv/dos/c"},
      {"C:FIDO", "/srv/dos/c/FIDO"},
      {"d:\\MAIL", "drive_d/MAIL"},
      {"netmail\\", "netmail"},
      {".\\NETMAIL", "NETMAIL"},
      {"..\\MAIL\\NETMAIL", "../MAIL/NETMAIL"},
      {".\\", "."},
      {"/var/spool/netmail", "/var/spool/netmail"},
      {"netmail", "netmail"},
  };
  // On a mapped drive ".." takes back the part before it, so C:\FIDO\..\NETMAIL keeps only
  // NETMAIL. Without a drive it stays in the path, as in ../MAIL/NETMAIL. C:FIDO, with no
  // separator after the colon, still starts at the drive's directory, and ".\" leaves no parts at
  // all, which becomes ".".
  for (const auto& c : cases) {
    const MailDirectory mail = MailDirectoryOf(os, c.line5, kDrives);
    EXPECT_EQ(c.line5, mail.written);
    EXPECT_EQ(c.onHost, mail.onHost) << c.line5;
    const std::string named = mail.onHost == c.line5
                                  ? std::string(c.line5)
                                  : std::string(c.line5) + " (" + c.onHost + ")";
    EXPECT_EQ(named, mail.named) << c.line5;
  }
}

TEST(MailDirectoryTest, RefusedWithWhatToGive) {
  TestGameDir dir;
  SeparatorOs os(dir.os(), '/');
  struct {
    const char* line5;
    const char* detail;
  } cases[] = {
      {"C:\\..\\..\\etc", "bbs.cfg line 5 names C:\\..\\..\\etc, whose \"..\" climbs above "
                          "drive C: (/srv/dos/c)"},
      {"C:\\FIDO\\..\\..\\etc", "bbs.cfg line 5 names C:\\FIDO\\..\\..\\etc, whose \"..\" climbs"},
      {"e:\\FIDO\\NETMAIL", "bbs.cfg line 5 names e:\\FIDO\\NETMAIL on drive E:, which needs "
                            "--drive E=DIR (the directory your emulator shows as E:)"},
      {"\\FIDO\\NETMAIL", "bbs.cfg line 5 names \\FIDO\\NETMAIL without its drive: write the "
                          "drive letter and give --drive"},
  };
  // In the first case the first ".." already finds nothing to take back. In the second, one ".."
  // removes FIDO and the next is refused, so the depth is followed part by part.
  for (const auto& c : cases) {
    try {
      MailDirectoryOf(os, c.line5, kDrives);
      // Records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << c.line5 << " was not refused";
    } catch (const RunError& error) {
      ExpectReport(error, kPathNotFound, kTovanModule, "0209:", c.detail, c.line5);
    }
  }
}

// Where "\" is the system's own separator, only a drive with its --drive
// is mapped; everything else is the host's, as written.
TEST(MailDirectoryTest, WindowsMapsOnlyTheDrivesGiven) {
  TestGameDir dir;
  SeparatorOs os(dir.os(), '\\');
  const std::vector<DriveMapping> drives = {{'C', "."}};
  struct {
    const char* line5;
    const char* onHost;
  } cases[] = {
      {"C:\\NETMAIL", ".\\NETMAIL"},
      {"c:\\fido\\netmail\\", ".\\fido\\netmail"},
      {"D:\\NETMAIL", "D:\\NETMAIL"},
      {"\\FIDO\\NETMAIL", "\\FIDO\\NETMAIL"},
      {"netmail\\", "netmail\\"},
  };
  // D: has no mapping and comes back untouched. "netmail\" also keeps its trailing separator,
  // because such paths return before they are cut into parts; the mapped C: path loses its own.
  for (const auto& c : cases)
    EXPECT_EQ(c.onHost, MailDirectoryOf(os, c.line5, drives).onHost) << c.line5;
  // The climb above a mapped drive is refused here too, since OnDrive does not depend on the
  // separator for that.
  EXPECT_TRUE(RunErrorIs(kPathNotFound, [&] { MailDirectoryOf(os, "C:\\..\\X", drives); }));
}

TEST(MailDirectoryTest, ADriveMustBeADirectory) {
  TestGameDir dir;
  dir.Write("file", "");
  std::filesystem::create_directory(dir.Path("drive_c"));
  // Both a directory just made and "." pass, so the refusals below come from D alone.
  EXPECT_TRUE(RunErrorIs(0, [&] { CheckDrives(dir.os(), {{'C', "drive_c"}, {'D', "."}}); }));
  for (const char* given : {"missing", "file"}) {
    try {
      // The good C comes first, so the check has to go on past it and name the drive at fault.
      // "file" exists but is no directory, and is refused in the same words as a missing one.
      CheckDrives(dir.os(), {{'C', "drive_c"}, {'D', given}});
      ADD_FAILURE() << given << " was taken";
    } catch (const RunError& error) {
      ExpectReport(error, kPathNotFound, kTovanModule, "0209:",
                   "--drive D=" + std::string(given) + ": " + given + " is no directory", given);
    }
  }
}

}  // namespace
}  // namespace tovan
