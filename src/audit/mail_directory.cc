// SPDX-License-Identifier: GPL-2.0-or-later
// Reading line 5 of bbs.cfg as the game's DOS path, and the --drive options
// that map its drives onto the host.
#include "audit/mail_directory.h"

#include <string_view>

#include "audit/file_names.h"
#include "base/ascii_case.h"

namespace tovan {

namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The parts of a path parted by "\" or "/", without the empty ones (a
// leading, trailing or doubled separator) and without ".".
std::vector<Text> PathParts(std::string_view path) {
  std::vector<Text> parts;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = at;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = end + 1;
  }
  return parts;
}

// `base` with the parts after it, parted by the system's separator.
Text JoinedPath(Text base, const std::vector<Text>& parts, char separator) {
  for (const Text& part : parts) {
    if (!base.empty() && !IsPathSeparator(base.back())) base += separator;
    base += part;
  }
  return base;
}

const DriveMapping* DriveOf(const std::vector<DriveMapping>& drives, char letter) {
  for (const DriveMapping& drive : drives)
    if (drive.letter == letter) return &drive;
  return nullptr;
}

Text LineFiveNames(const Text& line5) { return kBbsConfigName + Text(" line 5 names ") + line5; }

// The path on a drive mapped onto `drive`'s directory: ".." parts taken
// back, never above the drive's directory.
Text OnDrive(const Text& line5, const DriveMapping& drive, char separator) {
  std::vector<Text> kept;
  for (Text& part : PathParts(std::string_view(line5).substr(2))) {
    if (part != "..") {
      kept.push_back(std::move(part));
    } else if (kept.empty()) {
      Fail(kPathNotFound, LineFiveNames(line5) + ", whose \"..\" climbs above drive " +
                              drive.letter + ": (" + drive.directory + ")");
    } else {
      kept.pop_back();
    }
  }
  return JoinedPath(drive.directory, kept, separator);
}

}  // namespace

std::optional<DriveMapping> ReadDriveMapping(const Text& given) {
  if (given.size() < 3 || !IsDriveLetter(given[0]) || given[1] != '=') return std::nullopt;
  return DriveMapping{AsciiUpper(given[0]), given.substr(2)};
}

void CheckDrives(Os& os, const std::vector<DriveMapping>& drives) {
  for (const DriveMapping& drive : drives) {
    if (!os.IsDirectory(os.ResolvePath(drive.directory)))
      Fail(kPathNotFound, Text("--drive ") + drive.letter + "=" + drive.directory + ": " +
                              drive.directory + " is no directory");
  }
}

MailDirectory MailDirectoryOf(Os& os, const Text& line5, const std::vector<DriveMapping>& drives) {
  MailDirectory mail{line5, line5, line5};
  const char separator = os.PathSeparator();
  const bool dosSeparator = separator == '\\';
  if (line5.size() >= 2 && IsDriveLetter(line5[0]) && line5[1] == ':') {
    const char letter = AsciiUpper(line5[0]);
    if (const DriveMapping* drive = DriveOf(drives, letter)) {
      mail.onHost = OnDrive(line5, *drive, separator);
    } else if (dosSeparator) {
      return mail;  // the host's own drive
    } else {
      Fail(kPathNotFound, LineFiveNames(line5) + " on drive " + letter + ":, which needs --drive " +
                              letter + "=DIR (the directory your emulator shows as " + letter +
                              ":)");
    }
  } else if (dosSeparator || line5.empty() || line5[0] == '/') {
    return mail;
  } else if (line5[0] == '\\') {
    Fail(kPathNotFound,
         LineFiveNames(line5) + " without its drive: write the drive letter and give --drive");
  } else {
    const std::vector<Text> parts = PathParts(line5);
    mail.onHost = parts.empty() ? Text(".") : JoinedPath("", parts, separator);
  }
  if (mail.onHost != line5) mail.named = line5 + " (" + os.ResolvePath(mail.onHost) + ")";
  return mail;
}

}  // namespace tovan
