// Address texts cut by the last ":", "/" and ".": the parts as texts, and the
// malformed forms that are refused.
#include "netmail/address.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovan {
namespace {

TEST(SplitAddressTest, FourPartsByTheLastSeparators) {
  struct Row {
    const char* address;
    const char *zone, *net, *node, *point;
  };
  const Row rows[] = {
      {"1:2/3", "1", "2", "3", "0"},  // no "." gives point 0
      {"2:250/100.5", "2", "250", "100", "5"},
      {"2:250/100.", "2", "250", "100", ""},  // a "." at the end: empty point
      {"2:250/.5", "2", "250", "", "5"},
      {"1:2:3/4", "1:2", "3", "4", "0"},  // the last ":" ends the zone
      {"2:1/2/3", "2", "1/2", "3", "0"},  // the last "/" ends the net
      {"2:250/100#x", "2", "250", "100#x", "0"},
      {"2:250/100.5#x", "2", "250", "100", "5#x"},
      {"2:250/100#x.y", "2", "250", "100#x", "y"},  // the last "." wins
      {"2:250/1.2.3", "2", "250", "1.2", "3"},
      {"2:/100", "2", "", "100", "0"},
      {":250/100", "", "250", "100", "0"},
      {":/", "", "", "", "0"},
      {" 2 : 250 / 100 . 5 ", " 2 ", " 250 ", " 100 ", " 5 "},  // blanks kept
  };
  for (const Row& row : rows) {
    Text zone = "?", net = "?", node = "?", point = "?";
    SplitAddress4D(row.address, zone, net, node, point);
    EXPECT_EQ(row.zone, zone) << row.address;
    EXPECT_EQ(row.net, net) << row.address;
    EXPECT_EQ(row.node, node) << row.address;
    EXPECT_EQ(row.point, point) << row.address;
  }
}

TEST(SplitAddressTest, ThreePartsKeepThePointInTheNode) {
  struct Row {
    const char* address;
    const char *zone, *net, *node;
  };
  const Row rows[] = {
      {"1:2/3", "1", "2", "3"},
      {"2:250/100.5", "2", "250", "100.5"},
      {"2:250/100.", "2", "250", "100."},
      {"1:2:3/4", "1:2", "3", "4"},
      {"2:1/2/3", "2", "1/2", "3"},
      {"2.5:250/100", "2.5", "250", "100"},  // a "." means nothing here
      {"2:/", "2", "", ""},
      {" 2:250/100 ", " 2", "250", "100 "},
  };
  for (const Row& row : rows) {
    Text zone = "?", net = "?", node = "?";
    SplitAddress3D(row.address, zone, net, node);
    EXPECT_EQ(row.zone, zone) << row.address;
    EXPECT_EQ(row.net, net) << row.address;
    EXPECT_EQ(row.node, node) << row.address;
  }
}

// Checks that `step` stops the run with an illegal function call in FIDO.
void ExpectIllegalInFido(const std::function<void()>& step, const std::string& label) {
  try {
    step();
    ADD_FAILURE() << label << ": accepted";
  } catch (const RunError& e) {
    EXPECT_EQ(kIllegalFunctionCall, e.number()) << label;
    EXPECT_EQ("FIDO    ", e.module()) << label;
  }
}

TEST(SplitAddressTest, MalformedAddressesAreRefused) {
  const char* bothForms[] = {
      "",          // nothing at all
      "250/100",   // no ":"
      "2:250",     // no "/"
      "2/250:100", // the "/" before the last ":"
      "2:250/100:5",
  };
  const char* fourPartsOnly[] = {
      "2.5:250/100",  // the last "." before the last "/"
      "2:250.5/100",
  };
  Text zone, net, node, point;
  for (const char* address : bothForms) {
    ExpectIllegalInFido([&] { SplitAddress4D(address, zone, net, node, point); },
                        std::string("4D ") + address);
    ExpectIllegalInFido([&] { SplitAddress3D(address, zone, net, node); },
                        std::string("3D ") + address);
  }
  for (const char* address : fourPartsOnly) {
    ExpectIllegalInFido([&] { SplitAddress4D(address, zone, net, node, point); },
                        std::string("4D ") + address);
  }
}

}  // namespace
}  // namespace tovan
