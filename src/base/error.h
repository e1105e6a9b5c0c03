// SPDX-License-Identifier: GPL-2.0-or-later
// The one run-time error of the program: a refused operation stops the run
// with a numbered error that the top of the run reports once and turns into
// exit code 255. Nothing between the failing step and the top catches it.
#ifndef TOVAN_BASE_ERROR_H_
#define TOVAN_BASE_ERROR_H_

#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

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
  kFileNotFound = 53,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kTooManyFiles = 67,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The fixed text of an error number, e.g. "File not found" for 53.
const char* ErrorText(int number);

class RunError : public std::runtime_error {
 public:
  // A refusal of the program's own, located at `where`.
  explicit RunError(int number, Where where = Where::current());
  // The same, with a sentence that says what is wrong in place of the file
  // and the context.
  RunError(int number, const std::string& detail, Where where = Where::current());
  // A refusal of the system's, with the system's own words for it
  // ("Input/output error"), as the platform file has them.
  static RunError FromSystem(int number, const std::string& reason,
                             Where where = Where::current());

  int number() const { return number_; }
  // The module name, always 8 characters: "TOVAN   " or "FIDO    ".
  const std::string& module() const { return module_; }
  // Two groups of four upper-case hex digits, "SSSS:OOOO": the source unit
  // (see UnitCode) and the line within it.
  const std::string& location() const { return location_; }
  // The system's words for its refusal, "" when the program refused itself.
  const std::string& reason() const { return reason_; }
  // What the failure report shows under its line: the detail given, else
  // the file or directory the operation worked on and the context; the
  // system's reason after the detail or the file ("File: TOVAN.LOG:
  // Input/output error"); "" for none of them.
  std::string Explanation() const;

  // What the error learns on its way up through InModule, InFile and
  // InContext: the innermost module and file named win, and each context
  // goes in front of those it passes on the way.
  enum FileKind { kFile, kDirectory };
  void NameModule(const char* name);
  void NameFile(FileKind kind, const std::string& name);
  void AddContext(const std::string& text);

 private:
  int number_;
  std::string module_;
  bool moduleNamed_ = false;
  std::string location_;
  std::string detail_;
  std::string reason_;
  std::string file_;
  std::string context_;
};

// Throws RunError(number) located at the caller.
[[noreturn]] void Fail(int number, Where where = Where::current());
// Throws RunError(number, detail) located at the caller.
[[noreturn]] void Fail(int number, const std::string& detail, Where where = Where::current());
// Throws RunError::FromSystem(number, reason) located at the caller.
[[noreturn]] void FailWithReason(int number, const std::string& reason,
                                 Where where = Where::current());

// The line under the report for a name that is no ordinary file (a
// directory, a device, a FIFO): "File: <name> is not a regular file".
std::string NotRegularFileDetail(const std::string& name);

// The two module names, 8 characters each: run control and the audit, and
// the netmail writer.
constexpr const char* kTovanModule = "TOVAN   ";
constexpr const char* kFidoModule = "FIDO    ";

// Runs `step` and gives back what it gives; a RunError that leaves it is
// handed to `learn` on its way up. What the helpers below are made of.
template <typename Step, typename Learn>
decltype(auto) Teaching(Step&& step, Learn&& learn) {
  try {
    return std::forward<Step>(step)();
  } catch (RunError& error) {
    learn(error);
    throw;
  }
}

// Runs `step`. A RunError that leaves it names the module `name`
// (kFidoModule: the netmail writer's work) unless a module inside named its
// own; an error that names none is kTovanModule's.
template <typename Step>
decltype(auto) InModule(const char* name, Step&& step) {
  return Teaching(std::forward<Step>(step), [name](RunError& error) { error.NameModule(name); });
}

// The same for the file or directory the step works on, as the sysop would
// write it ("File: bbs.cfg", "Directory: netmail"), unless an inner step
// named its own. The name is copied into the error only when one passes.
template <typename Step>
decltype(auto) InFile(const std::string& name, Step&& step) {
  return Teaching(std::forward<Step>(step),
                  [&name](RunError& error) { error.NameFile(RunError::kFile, name); });
}
template <typename Step>
decltype(auto) InDirectory(const std::string& name, Step&& step) {
  return Teaching(std::forward<Step>(step),
                  [&name](RunError& error) { error.NameFile(RunError::kDirectory, name); });
}

// The same for where in the league's files the run stands
// (`bbsinfo.lst line 4: "..."`): the text goes in front of the context an
// inner step gave, with a blank between, so an inner step says more about
// the same one.
template <typename Step>
decltype(auto) InContext(const std::string& text, Step&& step) {
  return Teaching(std::forward<Step>(step), [&text](RunError& error) { error.AddContext(text); });
}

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
