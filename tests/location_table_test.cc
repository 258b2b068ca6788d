// SPDX-License-Identifier: MIT
// The table of failure locations that the manual pages and the README publish, checked
// against the locations that real failures report, so that neither can drift from the other.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ihex/intel_hex_writer.h"
#include "srec/s_record_writer.h"
#include "tests/support/fake_system.h"

namespace hexconv {
namespace {

const std::string SourceDir = SOURCE_DIR;

std::string ReadText(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char block[4096];
    for (std::size_t n = 0; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
      text.append(block, n);
    }
    std::fclose(file);
  }
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = 0; (end = text.find('\n', start)) != std::string::npos;) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// The locations in the first column of the page's one table (tbl: ".TS", a format line
/// ending in ".", rows of "gggg:oooo<TAB>operation", ".TE").
std::set<std::string> PageLocations(const std::string& page) {
  // The page may also be kept as a template that the build fills in.
  std::string text = ReadText(SourceDir + "/man/" + page);
  if (text.empty()) text = ReadText(SourceDir + "/man/" + page + ".in");
  std::set<std::string> locations;
  int tables = 0;
  bool inTable = false;
  bool format = false;
  for (const std::string& line : Lines(text)) {
    if (line == ".TS") {
      ++tables;
      inTable = format = true;
    } else if (line == ".TE") {
      inTable = false;
    } else if (inTable && format) {
      format = line.empty() || line.back() != '.';
    } else if (inTable) {
      const std::size_t tab = line.find('\t');
      EXPECT_NE(tab, std::string::npos) << page << ": " << line;
      EXPECT_TRUE(locations.insert(line.substr(0, tab)).second) << page << ": twice: " << line;
    }
  }
  EXPECT_EQ(tables, 1) << page;
  return locations;
}

/// The locations in the README's table: rows that begin "| `gggg:oooo` |".
std::set<std::string> ReadmeLocations() {
  std::set<std::string> locations;
  for (const std::string& line : Lines(ReadText(SourceDir + "/README.md"))) {
    if (line.size() > 14 && line.starts_with("| `") && line.substr(12, 4) == "` | " &&
        line[7] == ':') {
      locations.insert(line.substr(3, 9));
    }
  }
  return locations;
}

/// The location in the report that ends `output`, or "" when there is none.
std::string ReportedLocation(const std::string& output) {
  const std::string report = "Runtime error 005 at 0000:0000.\r\n";
  if (output.size() < report.size()) return "";
  const std::string last = output.substr(output.size() - report.size());
  if (!last.starts_with("Runtime error ") || !last.ends_with(".\r\n")) return "";
  return last.substr(21, 9);
}

/// Every location that `program` reports: each call of a small run failing in turn, on a
/// character device where every piece is a call of its own, and the last writing-out of a
/// file failing.
std::set<std::string> ReportedLocations(FakeProgram program) {
  std::set<std::string> locations;
  for (std::size_t call = 0;; ++call) {
    FakeSystem device(CallListing);
    device.cuts = CallListingCuts;
    device.charDevice = true;
    device.failAt = call;
    if (program(device) == 0) break;  // there is no such call
    locations.insert(ReportedLocation(device.output));
  }
  FakeSystem file(CallListing);
  file.cuts = CallListingCuts;
  file.failWriteAt = 0;
  EXPECT_NE(program(file), 0);
  locations.insert(ReportedLocation(file.output));
  return locations;
}

TEST(LocationTableTest, EachPublishedLocationIsWhereARealFailureStops) {
  const std::set<std::string> ihex = ReportedLocations(RunProgram<IntelHexWriter>);
  const std::set<std::string> srec = ReportedLocations(RunProgram<SRecordWriter>);
  EXPECT_EQ(PageLocations("ihexconv.1"), ihex);
  EXPECT_EQ(PageLocations("srecconv.1"), srec);
  std::set<std::string> both = ihex;
  both.insert(srec.begin(), srec.end());
  EXPECT_EQ(ReadmeLocations(), both);
  EXPECT_EQ(both.size(), 27U) << "3 on the reading side, 13 in Intel HEX, 11 in S-records";
}

}  // namespace
}  // namespace hexconv
