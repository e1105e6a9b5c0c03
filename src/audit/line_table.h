// SPDX-License-Identifier: GPL-2.0-or-later
// Tables of text lines counted from 1, as the league's files are kept while
// the audit runs. They hold every line given to them; an entry that no line
// filled reads as the empty text, which is what ends a list.
#ifndef TOVAN_AUDIT_LINE_TABLE_H_
#define TOVAN_AUDIT_LINE_TABLE_H_

#include <vector>

#include "base/text.h"

namespace tovan {

class LineTable {
 public:
  // Entry `index`; the empty text below 1 and past the last entry stored.
  const Text& Entry(int index) const;
  // Stores entry `index` (from 1), growing the table as needed; the entries
  // between keep what they held, or read as empty.
  void Store(int index, const Text& line);
  // The highest entry stored so far.
  int Size() const { return static_cast<int>(lines_.size()); }

 private:
  std::vector<Text> lines_;  // lines_[0] is entry 1
};

}  // namespace tovan

#endif  // TOVAN_AUDIT_LINE_TABLE_H_
