// SPDX-License-Identifier: GPL-2.0-or-later
// Forced in front of every file of a build where the compiler cannot
// give std::source_location: clang 14 lacks the builtin that libstdc++'s
// <source_location> needs, so that header declares nothing there. This one
// stands in with clang's older location builtins; a failure's location is
// then that of the call that defaulted it, as the real one reports it.
#ifndef TOVAN_CMAKE_SOURCE_LOCATION_COMPAT_H_
#define TOVAN_CMAKE_SOURCE_LOCATION_COMPAT_H_

#include <source_location>

#ifndef __cpp_lib_source_location
namespace std {

struct source_location {
  static constexpr source_location current(const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION(),
                                           unsigned line = __builtin_LINE(),
                                           unsigned column = __builtin_COLUMN()) noexcept {
    source_location here;
    here.file_ = file;
    here.function_ = function;
    here.line_ = line;
    here.column_ = column;
    return here;
  }
  constexpr source_location() noexcept = default;
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr unsigned line() const noexcept { return line_; }
  constexpr unsigned column() const noexcept { return column_; }

 private:
  const char* file_ = "";
  const char* function_ = "";
  unsigned line_ = 0;
  unsigned column_ = 0;
};

}  // namespace std
#endif

#endif  // TOVAN_CMAKE_SOURCE_LOCATION_COMPAT_H_
