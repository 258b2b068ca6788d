// SPDX-License-Identifier: MIT
// DESIGN.md keeps the locations of every converter's manual page in one table. Each page's
// table is checked against real failures by its program's writer tests.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/output_stream.h"
#include "tests/support/formats.h"
#include "tests/support/manual_page.h"

namespace hexconv {
namespace {

/// The locations in DESIGN.md's table: rows that begin "| `gggg:oooo` |".
std::set<std::string> TableLocations() {
  std::set<std::string> locations;
  for (const std::string& line : SourceLines("DESIGN.md")) {
    if (line.size() > 16 && line.starts_with("| `") && line.substr(12, 4) == "` | " &&
        line[7] == ':') {
      EXPECT_TRUE(locations.insert(line.substr(3, 9)).second) << "twice: " << line;
    }
  }
  return locations;
}

// Each page has the reading locations, the last writing-out and its writer's pieces; all of
// them and no other are DESIGN.md's.
TEST(LocationTableTest, DesignHasTheLocationsOfEveryConvertersManualPage) {
  std::set<std::string> pages;
  std::set<std::string> expected = {LocationText(locations::LastWriteOut)};
  for (const Location where : ReadLocations) expected.insert(LocationText(where));
  for (const Format& format : Formats) {
    for (const auto& [location, operation] :
         ManualPageLocations(std::string(format.program) + ".1")) {
      pages.insert(location);
    }
    for (const std::string& location : WriterLocations(format)) expected.insert(location);
  }
  EXPECT_EQ(TableLocations(), pages);
  EXPECT_EQ(pages, expected);
}

}  // namespace
}  // namespace hexconv
