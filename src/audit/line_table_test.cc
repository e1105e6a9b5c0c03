// SPDX-License-Identifier: GPL-2.0-or-later
// Line tables counted from 1: entries outside what was stored read empty
// (which ends a list), and storing past the end keeps what lies between.
#include "audit/line_table.h"

#include <gtest/gtest.h>

namespace tovan {
namespace {

TEST(LineTableTest, EntriesCountFromOneAndGapsReadEmpty) {
  LineTable table;
  EXPECT_EQ(table.Entry(1), "");  // nothing stored yet
  table.Store(1, "first");
  table.Store(3, "third");
  table.Store(0, "none");  // below 1: not stored
  table.Store(-3, "none");
  EXPECT_EQ(table.Size(), 3);
  struct {
    int index;
    const char* text;
  } cases[] = {
      {-1, ""},  // below 1
      {0, ""},   // entry 0 is not entry 1
      {1, "first"},
      {2, ""},   // a gap between two stored entries
      {3, "third"},
      {4, ""},   // past the last stored
  };
  for (const auto& c : cases) EXPECT_EQ(table.Entry(c.index), c.text) << c.index;

  table.Store(1, "again");  // replacing keeps the others and the size
  EXPECT_EQ(table.Entry(1), "again");
  EXPECT_EQ(table.Entry(3), "third");
  EXPECT_EQ(table.Size(), 3);
}

}  // namespace
}  // namespace tovan
