// SPDX-License-Identifier: GPL-2.0-or-later
// Error numbers, their texts, and where an error was raised.
#include "base/error.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace tovan {

namespace {

// Every unit's code: the room in the high byte (01 run, 02 audit,
// 03 netmail, 04 the rooms below), the unit in the low byte. The README lists them.
constexpr UnitEntry kUnits[] = {
    {"run/run_main.cc", 0x0101},       {"run/hold_file.cc", 0x0102},
    {"run/coordinator.cc", 0x0103},    {"run/command_line.cc", 0x0104},
    {"audit/league_files.cc", 0x0201},
    {"audit/templates.cc", 0x0202},    {"audit/recon_audit.cc", 0x0203},
    {"audit/recon_message.cc", 0x0204}, {"audit/activity_log.cc", 0x0205},
    {"audit/unmatched_lines.cc", 0x0206}, {"audit/log_history.cc", 0x0207},
    {"audit/report_refresh.cc", 0x0208}, {"audit/mail_directory.cc", 0x0209},
    {"netmail/address.cc", 0x0301},    {"netmail/message_number.cc", 0x0302},
    {"netmail/message_writer.cc", 0x0303}, {"base/text.cc", 0x0401},
    {"base/number.cc", 0x0402},        {"base/date.cc", 0x0403},
    {"files/files.cc", 0x0404},        {"console/process.cc", 0x0405},
    {"console/console.cc", 0x0406},    {"console/screen.cc", 0x0407},
    {"os/platform_posix.cc", 0x0408},  {"os/platform_windows.cc", 0x0409},
    {"base/error.cc", 0x040A},         {"console/failure_report.cc", 0x040B},
    {"os/clock.cc", 0x040C},           {"os/hidden_draft.cc", 0x040D},
    {"os/windows_errors.cc", 0x040E},  {"os/windows_files.cc", 0x040F},
    {"os/windows_locks.cc", 0x0410},   {"os/windows_process.cc", 0x0411},
    {"os/posix_errors.cc", 0x0412},    {"os/posix_files.cc", 0x0413},
    {"os/posix_locks.cc", 0x0414},     {"os/posix_process.cc", 0x0415},
};

// Source paths with either separator, as compilers on either system give them.
std::string WithSlashes(const char* path) {
  std::string result = path;
  for (char& c : result) {
    // A Windows path such as "C:\tovan\src\files\files.cc" has to end in "files/files.cc" before
    // it can match a row of the table, whose paths use "/" throughout.
    if (c == '\\') c = '/';
  }
  return result;
}

// True when `path` is `unit` or ends in "/" followed by it.
bool NamesUnit(const std::string& path, const char* unit) {
  size_t n = path.size(), m = std::strlen(unit);
  // The length test comes first because n - m is unsigned and would wrap for a path shorter than
  // the unit.
  if (m > n || path.compare(n - m, m, unit) != 0) return false;
  // The match must start at a folder boundary: "src/myrun/hold_file.cc" ends in "run/hold_file.cc"
  // but has a 'y' before it, so it is refused.
  return n == m || path[n - m - 1] == '/';
}

std::string FormatLocation(const Where& where) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X:%04X", UnitCode(where.file_name()) & 0xFFFF,
                static_cast<unsigned>(where.line()) & 0xFFFF);
  return buffer;
}

}  // namespace

const char* ErrorText(int number) {
  switch (number) {
    case kIllegalFunctionCall: return "Illegal function call";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kFileNotFound: return "File not found";
    case kDiskFull: return "Disk full";
    case kInputPastEndOfFile: return "Input past end of file";
    case kTooManyFiles: return "Too many files";
    case kPermissionDenied: return "Permission denied";
    case kPathFileAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

const UnitEntry* UnitTableBegin() { return std::begin(kUnits); }
const UnitEntry* UnitTableEnd() { return std::end(kUnits); }

unsigned UnitCode(const char* file) {
  const std::string path = WithSlashes(file);
  // Exact units are tried before rooms, so the FF codes appear only for a path that no row names.
  for (const UnitEntry& unit : kUnits) {
    if (NamesUnit(path, unit.path)) return unit.code;
  }
  // A unit missing from the table still names its room.
  constexpr struct {
    const char* folder;
    unsigned code;
  } kRooms[] = {{"/run/", 0x01FF},     {"/audit/", 0x02FF}, {"/netmail/", 0x03FF},
                {"/console/", 0x04FF}, {"/files/", 0x04FF}, {"/os/", 0x04FF},
                {"/base/", 0x04FF}};
  for (const auto& room : kRooms) {
    // The folder needs a slash on both sides: "src/audit/some_new_unit.cc" gives 0x02FF, but a
    // path starting with "audit/" does not match here.
    if (path.find(room.folder) != std::string::npos) return room.code;
  }
  return 0xFFFF;
}

// The module starts as kTovanModule while moduleNamed_ stays false, so the first NameModule call
// can still replace it.
RunError::RunError(int number, Where where)
    : std::runtime_error(ErrorText(number)),
      number_(number),
      module_(kTovanModule),
      location_(FormatLocation(where)) {}

RunError::RunError(int number, const std::string& detail, Where where)
    : RunError(number, where) {
  // A delegating constructor can't initialize members as well, so the detail is assigned
  // afterwards.
  detail_ = detail;
}

RunError RunError::FromSystem(int number, const std::string& reason, Where where) {
  RunError error(number, where);
  error.reason_ = reason;
  return error;
}

void RunError::NameModule(const char* name) {
  // A flag is needed because an inner step may name kTovanModule itself; comparing with the
  // default would let an outer kFidoModule overwrite it.
  if (moduleNamed_) return;
  module_ = name;
  moduleNamed_ = true;
}

void RunError::NameFile(FileKind kind, const std::string& name) {
  // Files and directories share this one slot. The prefix makes it non-empty even for an empty
  // name, so the first call wins.
  if (!file_.empty()) return;
  file_ = (kind == kDirectory ? "Directory: " : "File: ") + name;
}

void RunError::AddContext(const std::string& text) {
  // Scopes call this from the innermost outwards: "B" and then "A" gives "A B".
  context_ = context_.empty() ? text : text + " " + context_;
}

std::string RunError::Explanation() const {
  // A detail displaces the file, but a system reason is still appended to whichever was chosen.
  std::string said = detail_.empty() ? file_ : detail_;
  if (!reason_.empty()) said = said.empty() ? reason_ : said + ": " + reason_;
  // A detail given says what is wrong by itself.
  if (!detail_.empty() || context_.empty()) return said;
  return said.empty() ? context_ : said + ", for " + context_;
}

std::string NotRegularFileDetail(const std::string& name) {
  return "File: " + name + " is not a regular file";
}

// `where` must be passed on; left to its default, the location would be this line instead of the
// caller's.
void Fail(int number, Where where) { throw RunError(number, where); }

void Fail(int number, const std::string& detail, Where where) {
  throw RunError(number, detail, where);
}

// The text goes into reason_, not detail_, so the file and context still appear in the
// explanation.
void FailWithReason(int number, const std::string& reason, Where where) {
  throw RunError::FromSystem(number, reason, where);
}

}  // namespace tovan
