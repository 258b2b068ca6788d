// SPDX-License-Identifier: MIT
#include "tests/support/manual_page.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace hexconv {

namespace {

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

}  // namespace

std::vector<std::string> SourceLines(const std::string& path) {
  const std::string text = ReadText(std::string(SOURCE_DIR) + "/" + path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = 0; (end = text.find('\n', start)) != std::string::npos;) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The page is tbl input: ".TS", a format line that ends in ".", rows of location, TAB and
// operation, ".TE". It may also be kept as a template that the build fills in.
std::map<std::string, std::string> ManualPageLocations(const std::string& page) {
  std::vector<std::string> lines = SourceLines("man/" + page);
  if (lines.empty()) lines = SourceLines("man/" + page + ".in");
  std::map<std::string, std::string> rows;
  int tables = 0;
  bool inTable = false;
  bool format = false;
  for (const std::string& line : lines) {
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
      const bool added = rows.emplace(line.substr(0, tab), line.substr(tab + 1)).second;
      EXPECT_TRUE(added) << page << ": twice: " << line;
    }
  }
  EXPECT_EQ(tables, 1) << page;
  return rows;
}

void CheckManualPageTable(const std::string& page, const std::vector<ExpectedCall>& calls) {
  // CheckEachCallFailingInTurn fails the last writing-out of a file at this location.
  std::map<std::string, std::string> expected = {
      {"0001:0003", "writing out the rest of the output after the end record"}};
  for (const ExpectedCall& call : calls) {
    const auto row = expected.emplace(call.where, call.operation).first;
    EXPECT_EQ(row->second, call.operation) << call.where << " names two operations";
  }
  EXPECT_EQ(ManualPageLocations(page), expected) << page;
}

}  // namespace hexconv
