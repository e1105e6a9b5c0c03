// SPDX-License-Identifier: GPL-2.0-or-later
// For the audit's unit tests: a line of the league report with its fields in
// their columns.
#ifndef TOVAN_AUDIT_TEST_SUPPORT_H_
#define TOVAN_AUDIT_TEST_SUPPORT_H_

#include <string>

#include "base/test_support.h"
#include "base/text.h"

namespace tovan {

// A BBS line of bbsinfo.lst: the number in columns 1-3, the name in 5-34,
// the date of the last recon in 40-51 and the version from column 66 on.
inline std::string ReportLine(const std::string& number, const std::string& name,
                              const std::string& date, const std::string& version) {
  return PaddedField(number, 3) + " " + PaddedField(name, 30) + "     " + PaddedField(date, 12) +
         Blanks(14) + version;
}

}  // namespace tovan

#endif  // TOVAN_AUDIT_TEST_SUPPORT_H_
