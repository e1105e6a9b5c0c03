// SPDX-License-Identifier: GPL-2.0-or-later
// DateTextToSerial over arbitrary text, with the year of two-number dates
// fixed. A text it cannot read is error 5 and nothing else; a text it reads
// gives a whole day within the years 1753..2078. A date without a time of
// day reads the same with one written after it, and a date of three
// numbers the same whatever the current year.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/date.h"
#include "fuzz_support.h"

namespace {

constexpr double kFirstDay = -53690;  // 1 January 1753
constexpr double kLastDay = 65380;    // 31 December 2078

int DigitRuns(const std::string& text) {
  int runs = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    bool digit = text[at] >= '0' && text[at] <= '9';
    bool before = at > 0 && text[at - 1] >= '0' && text[at - 1] <= '9';
    if (digit && !before) ++runs;
  }
  return runs;
}

void CheckSerial(double serial) {
  using tovan::FuzzCheck;
  FuzzCheck(serial == std::floor(serial), "a date serial with a time of day");
  FuzzCheck(serial >= kFirstDay && serial <= kLastDay,
            "a date serial outside the years 1753..2078");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tovan;
  const Text text(reinterpret_cast<const char*>(data), size);
  double serial1997 = 0, serial2000 = 0;
  int error1997 = RunErrorOf([&] { serial1997 = DateTextToSerialIn(text, 1997); });
  int error2000 = RunErrorOf([&] { serial2000 = DateTextToSerialIn(text, 2000); });
  FuzzCheck(error1997 == 0 || error1997 == kIllegalFunctionCall,
            "an unreadable date stopped with another error than 5");
  FuzzCheck(error2000 == 0 || error2000 == kIllegalFunctionCall,
            "an unreadable date stopped with another error than 5");
  if (error1997 == 0) CheckSerial(serial1997);
  if (error2000 == 0) CheckSerial(serial2000);

  // Read without a time part: only the date's numbers are in the text.
  if (error1997 == 0 && text.find(':') == Text::npos) {
    double withTime = 0;
    int error = RunErrorOf([&] { withTime = DateTextToSerialIn(text + " 10:15:30 PM", 1997); });
    FuzzCheck(error == 0 && withTime == serial1997, "a time of day after the date changed it");
    if (DigitRuns(text) == 3) {
      FuzzCheck(error2000 == 0 && serial2000 == serial1997,
                "a date with its own year depends on the current year");
    }
  }
  return 0;
}
