// SPDX-License-Identifier: GPL-2.0-or-later
// WindowsOs's process: the arguments read again as UTF-16, and a command
// run by the command interpreter (%COMSPEC%, cmd.exe) with PATHEXT putting
// .BAT and .CMD first and its standard error kept.
#include "os/windows_os.h"

#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

namespace tovan::windows {

// Readies the process and gives the arguments after the program's name.
std::vector<std::string> StartProcess(int argc, char** argv) {
  // The process's own arguments are read again as UTF-16: the C runtime's
  // narrow ones have lost what the ANSI code page cannot hold. Arguments set
  // by a test are taken as given.
  if (argv == __argv) {
    int count = 0;
    if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
      std::vector<std::string> arguments;
      for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i], std::wcslen(wide[i])));
      ::LocalFree(wide);
      return arguments;
    }
  }
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

namespace {


// The sysop's PATHEXT (the extensions cmd tries, in order) with .BAT and
// .CMD first, then .COM and .EXE, then the rest as it was.
std::wstring WrapperFirstPathExt(const std::wstring& given) {
  static const wchar_t* const kFirst[] = {L".BAT", L".CMD", L".COM", L".EXE"};
  std::wstring pathExt = L".BAT;.CMD;.COM;.EXE";
  size_t pos = 0;
  while (pos <= given.size()) {
    size_t end = given.find(L';', pos);
    if (end == std::wstring::npos) end = given.size();
    std::wstring ext = given.substr(pos, end - pos);
    bool known = false;
    for (const wchar_t* first : kFirst)
      known = known || ::CompareStringOrdinal(ext.c_str(), -1, first, -1, TRUE) == CSTR_EQUAL;
    if (!ext.empty() && !known) pathExt += L";" + ext;
    pos = end + 1;
  }
  return pathExt;
}

// The environment block for the child: this one, with PATHEXT putting .BAT
// and .CMD first, so that the sysop's mok.bat beside the game (which starts
// the DOS game in an emulator) is found before MOK.EXE, as the game directory
// comes first on the search path on POSIX. The block stays sorted by name,
// as Windows wants it.
std::wstring ChildEnvironment() {
  std::vector<std::wstring> variables;
  if (LPWCH env = ::GetEnvironmentStringsW()) {
    for (LPWCH e = env; *e != 0; e += std::wcslen(e) + 1) variables.emplace_back(e);
    ::FreeEnvironmentStringsW(env);
  }
  const std::wstring kName = L"PATHEXT";
  // Names compare without regard to case; "=C:"-style entries sort first.
  auto nameOrder = [&](const std::wstring& variable) {
    size_t equals = variable.find(L'=', 1);
    std::wstring name = variable.substr(0, equals);
    return ::CompareStringOrdinal(name.c_str(), -1, kName.c_str(), -1, TRUE);
  };
  std::wstring given;
  size_t at = variables.size();
  for (size_t i = 0; i < variables.size(); ++i) {
    int order = nameOrder(variables[i]);
    if (order == CSTR_EQUAL) {
      given = variables[i].substr(kName.size() + 1);
      variables.erase(variables.begin() + static_cast<std::ptrdiff_t>(i));
      at = i;
      break;
    }
    if (order == CSTR_GREATER_THAN && at == variables.size()) at = i;
  }
  variables.insert(variables.begin() + static_cast<std::ptrdiff_t>(at),
                   kName + L"=" + WrapperFirstPathExt(given));
  std::wstring block;
  for (const std::wstring& variable : variables) {
    block += variable;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

std::wstring CommandInterpreter() {
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return buffer;
  n = ::GetSystemDirectoryW(buffer, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(buffer) + L"\\cmd.exe";
  return L"cmd.exe";
}

// The exit code cmd gives a command it cannot find or start.
constexpr DWORD kCommandNotRun = 9009;

// An inheritable copy of one of the program's standard handles for the
// child, or null where there is none to copy (the child then has none).
HANDLE InheritableCopy(DWORD which) {
  HANDLE h = ::GetStdHandle(which), copy = nullptr;
  if (h == nullptr || h == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// A temporary file for a command's standard error, removed when closed;
// INVALID_HANDLE_VALUE where none can be made (the command then writes to
// the program's own).
HANDLE ErrorCaptureFile() {
  wchar_t directory[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, directory);
  if (n == 0 || n > MAX_PATH || ::GetTempFileNameW(directory, L"tvn", 0, name) == 0)
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                           nullptr);
  if (h == INVALID_HANDLE_VALUE) ::DeleteFileW(name);
  return h;
}

// What the command wrote to standard error, as it is, up to
// kKeptErrorBytes, into the outcome.
void KeepErrors(HANDLE h, CommandOutcome& outcome) {
  char buffer[4096];
  LARGE_INTEGER start{};
  ::SetFilePointerEx(h, start, nullptr, FILE_BEGIN);
  DWORD n = 0;
  while (outcome.errorText.size() < kKeptErrorBytes &&
         ::ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    outcome.errorText.append(buffer, n);
  }
}

}  // namespace

const char* WindowsOs::CommandFileExtension() { return ".bat"; }

bool WindowsOs::CommandFileRunnable(const std::string& name) {
  DWORD attributes = ::GetFileAttributesW(Widen(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

CommandOutcome WindowsOs::RunCommand(const std::string& commandLine, Where where) {
  std::wstring interpreter = CommandInterpreter();
  // cmd takes the rest of its command line after /C as the command, "NUL"
  // included; the current directory is searched before the PATH.
  std::wstring line = L"\"" + interpreter + L"\" /C " + Widen(commandLine);
  std::wstring environment = ChildEnvironment();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The command's standard error goes into a file, read back once it has
  // finished; its first line says why a wrapper could not start the game.
  HANDLE errors = ErrorCaptureFile();
  HANDLE input = nullptr, output = nullptr;
  if (errors != INVALID_HANDLE_VALUE) {
    input = InheritableCopy(STD_INPUT_HANDLE);
    output = InheritableCopy(STD_OUTPUT_HANDLE);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
  }
  auto closeHandles = [&] {
    for (HANDLE h : {input, output})
      if (h != nullptr) ::CloseHandle(h);
  };
  PROCESS_INFORMATION process{};
  LeaveRunModeForChild();
  if (!::CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                        &process)) {
    DWORD error = ::GetLastError();
    ResumeRunModeAfterChild();
    closeHandles();
    if (errors != INVALID_HANDLE_VALUE) ::CloseHandle(errors);
    FailWithReason(error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY
                       ? kOutOfMemory
                       : kIllegalFunctionCall,
                   SystemText(error), where);
  }
  closeHandles();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ResumeRunModeAfterChild();
  CommandOutcome outcome;
  if (errors != INVALID_HANDLE_VALUE) {
    KeepErrors(errors, outcome);
    ::CloseHandle(errors);
  }
  // cmd's own word for a command it could not find or start (9009); every
  // other exit code is the command's business.
  outcome.status = static_cast<int>(exitCode);
  outcome.started = exitCode != kCommandNotRun;
  return outcome;
}

}  // namespace tovan::windows
