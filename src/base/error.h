// The one run-time error of the program: a refused operation stops the run
// with a numbered error that the top of the run reports once and turns into
// exit code 255. Nothing between the failing step and the top catches it.
#ifndef TOVAN_BASE_ERROR_H_
#define TOVAN_BASE_ERROR_H_

#include <source_location>
#include <stdexcept>
#include <string>

namespace tovan {

// Where a failing step stands in the source. Operations that can refuse take
// it as their last parameter with a default, so the location reported is the
// caller's line, not the primitive's.
using Where = std::source_location;

// Error numbers and their fixed texts (ErrorText).
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadRecordNumber = 63,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The fixed text of an error number, e.g. "File not found" for 53.
const char* ErrorText(int number);

class RunError : public std::runtime_error {
 public:
  // Records the module, the file and the context in force (see ModuleScope,
  // FileScope and ContextScope) and the location.
  explicit RunError(int number, Where where = Where::current());
  // The same, with a sentence that says what is wrong in place of the file
  // and the context.
  RunError(int number, const std::string& detail, Where where = Where::current());

  int number() const { return number_; }
  // The module name, always 8 characters: "TOVAN   " or "FIDO    ".
  const std::string& module() const { return module_; }
  // Two groups of four upper-case hex digits, "SSSS:OOOO": the source unit
  // (see UnitCode) and the line within it.
  const std::string& location() const { return location_; }
  // What the failure report shows under its line: the detail given, else the
  // file or directory the operation worked on and the context, "" for none.
  std::string Explanation() const;

 private:
  int number_;
  std::string module_;
  std::string location_;
  std::string detail_;
  std::string file_;
  std::string context_;
};

// Throws RunError(number) located at the caller.
[[noreturn]] void Fail(int number, Where where = Where::current());
// Throws RunError(number, detail) located at the caller.
[[noreturn]] void Fail(int number, const std::string& detail, Where where = Where::current());

// The line under the report for a name that is no ordinary file (a
// directory, a device, a FIFO): "File: <name> is not a regular file".
std::string NotRegularFileDetail(const std::string& name);

// The two module names, 8 characters each: run control and the audit, and
// the netmail writer.
constexpr const char* kTovanModule = "TOVAN   ";
constexpr const char* kFidoModule = "FIDO    ";

// While one lives, errors raised name the given module; the netmail writer
// holds one with kFidoModule around its work. Scopes nest.
class ModuleScope {
 public:
  explicit ModuleScope(const char* name);
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  const char* previous_;
};

// While one lives, errors raised name the file or directory it holds, as
// the sysop would write it ("File: bbs.cfg", "Directory: netmail"). The
// innermost scope wins; scopes nest. The name is kept by reference and must
// outlive the scope (it is only read when an error is raised).
class FileScope {
 public:
  enum Kind { kFile, kDirectory };
  explicit FileScope(const std::string& name, Kind kind = kFile);
  ~FileScope();
  FileScope(const FileScope&) = delete;
  FileScope& operator=(const FileScope&) = delete;

  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }

 private:
  const std::string& name_;
  Kind kind_;
  const FileScope* previous_;
};

// While one lives, errors raised also carry its text: where in the league's
// files the run stands (`bbsinfo.lst line 4: "..."`). Scopes nest.
class ContextScope {
 public:
  explicit ContextScope(const std::string& text);
  ~ContextScope();
  // The text in force now, "" outside every scope: an inner scope that
  // says more about the same step begins with it.
  static const std::string& Current();
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  std::string previous_;
};

// One row of the table of source units behind UnitCode.
struct UnitEntry {
  const char* path;  // from the src/ root, "run/run_main.cc"
  unsigned code;
};
// Every unit's code, in the order of the table (the README lists them).
const UnitEntry* UnitTableBegin();
const UnitEntry* UnitTableEnd();

// The first group of a location: the number of the source unit whose path
// ends in `file` (a table in error.cc, listed in the README); for a unit not
// in the table its room's number with FF, else 0xFFFF.
unsigned UnitCode(const char* file);

}  // namespace tovan

#endif  // TOVAN_BASE_ERROR_H_
