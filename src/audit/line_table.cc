// SPDX-License-Identifier: GPL-2.0-or-later
// Tables of text lines counted from 1.
#include "audit/line_table.h"

namespace tovan {

const Text& LineTable::Entry(int index) const {
  static const Text kEmpty;
  if (index < 1 || index > Size()) return kEmpty;
  return lines_[static_cast<size_t>(index - 1)];
}

void LineTable::Store(int index, const Text& line) {
  if (index < 1) return;
  if (index > Size()) lines_.resize(static_cast<size_t>(index));
  lines_[static_cast<size_t>(index - 1)] = line;
}

}  // namespace tovan
