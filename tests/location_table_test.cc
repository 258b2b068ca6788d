// SPDX-License-Identifier: MIT
// The README publishes the locations of both manual pages in one table. Each page's table is
// checked against real failures by its program's writer tests.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/manual_page.h"

namespace hexconv {
namespace {

/// The locations in the README's table: rows that begin "| `gggg:oooo` |".
std::set<std::string> ReadmeLocations() {
  std::set<std::string> locations;
  for (const std::string& line : SourceLines("README.md")) {
    if (line.size() > 16 && line.starts_with("| `") && line.substr(12, 4) == "` | " &&
        line[7] == ':') {
      EXPECT_TRUE(locations.insert(line.substr(3, 9)).second) << "twice: " << line;
    }
  }
  return locations;
}

TEST(LocationTableTest, TheReadmeHasTheLocationsOfBothManualPages) {
  std::set<std::string> pages;
  for (const char* page : {"ihexconv.1", "srecconv.1"}) {
    for (const auto& [location, operation] : ManualPageLocations(page)) pages.insert(location);
  }
  EXPECT_EQ(ReadmeLocations(), pages);
  EXPECT_EQ(pages.size(), 27U) << "3 for reading and writing out, 13 Intel HEX, 11 S-records";
}

}  // namespace
}  // namespace hexconv
