// SPDX-License-Identifier: MIT
#include "srec/s_record_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/both_paths.h"
#include "tests/support/call_checks.h"
#include "tests/support/fake_system.h"
#include "tests/support/listings.h"
#include "tests/support/manual_page.h"

namespace hexconv {
namespace {

// Runs each small listing through the writer on a FakeSystem and compares the complete output,
// line ends included. Status 0 is expected even when no line of the listing is usable, since the
// S9 line is still written. The listing then goes through ExpectBothPathsAlike, so a case added
// here exercises the other formats too.
TEST(SRecordWriterTest, WritesExactLines) {
  // Lines are given without their ends: CrLfLines adds them to the listing and to the expected
  // output alike. The name only labels a failure.
  struct Case {
    const char* name;
    std::vector<std::string> listing;
    std::vector<std::string> output;
  };
  // A checksum is the complement of the low byte of the sum. In the typical run the count 06
  // stands for three data bytes, two address bytes and the checksum; 06+01+00+3E+01+C9 is 10F, and
  // the complement of 0F is F0. For $FFFF, 03+FF+FF is 201, which leaves FE.
  const Case cases[] = {
      {"empty listing", {}, {"S9030000FC"}},
      {"only ignored lines", {"; nothing", "\t12", "Z"}, {"S9030000FC"}},
      {"a typical run", {":0100", "3E", "01", "C9", "$0100"}, {"S10601003E01C9F0", "S9030100FB"}},
      {"33 bytes make a full record and one more",
       Join({":0200"}, DataLines(0, 33)),
       {"S1230200000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEA",
        "S104022020B9", "S9030000FC"}},
      {"a start address", {"$1234"}, {"S9031234B6"}},
      {"a start address whose sum wraps", {"$FFFF"}, {"S903FFFFFE"}},
      {"the top of the address space in one 76-byte line",
       Join({":FFE0"}, std::vector<std::string>(32, "FF")),
       {"S123FFE0" + std::string(64, 'F') + "1D", "S9030000FC"}},
      {"data before any origin starts at 0000", {"00"}, {"S104000000FB", "S9030000FC"}},
      {"an origin alone writes no data record", {":0100"}, {"S9030000FC"}},
      {"an origin and the same start", {":0100", "$0100"}, {"S9030100FB"}},
      {"a record that steps from FFFF to 0000 is one line",
       Join({":FFF0"}, DataLines(0, 32)),
       {"S123FFF0000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FFD",
        "S9030000FC"}},
      {"two bytes across FFFF", {":FFFF", "01", "02"}, {"S105FFFF0102F9", "S9030000FC"}},
      {"lower case in, upper case out", {":01a0", "ff", "$01a0"}, {"S10401A0FF5B", "S90301A05B"}},
      {"each origin its own record",
       {":0100", "01", ":0200", "02"},
       {"S104010001F9", "S104020002F7", "S9030000FC"}},
  };
  for (const Case& c : cases) {
    FakeSystem system(CrLfLines(c.listing));
    EXPECT_EQ(RunProgram<SRecordWriter>(system), 0) << c.name;
    EXPECT_EQ(system.output, CrLfLines(c.output)) << c.name;
    // The 64 limits only the single cuts at random offsets; the uncut run and the run cut at every
    // byte come on top of them.
    ExpectBothPathsAlike(CrLfLines(c.listing), 64);
  }
}

// DataLine and EndLine state their widths apart from the encoders, so a piece changed in one must
// be changed in the other. A line with one data byte takes 2+2+4+2+2+2, or 14 bytes.
TEST(SRecordWriterTest, EachLineIsAsWideAsItsPieces) {
  CheckLinesKeepToTheirLayouts<SRecordLines>();
}

/// The calls of the run on CallListing, each with the location that its failure reports and
/// the operation as the manual page's table names it.
const std::vector<ExpectedCall> Calls = {
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    {nullptr, "0001:0002", "reading standard input within a line"},
    {"S1", "0003:0001", "S1 record: the record type"},
    {"04", "0003:0002", "S1 record: the count"},
    {"0100", "0003:0003", "S1 record: the address"},
    {"3E", "0003:0004", "S1 record: a data byte"},
    {"BC", "0003:0005", "S1 record: the checksum"},
    {"\r\n", "0003:0006", "S1 record: the line end"},
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    {nullptr, "0001:0002", "reading standard input within a line"},
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    {"S1", "0003:0001", "S1 record: the record type"},
    {"04", "0003:0002", "S1 record: the count"},
    {"0200", "0003:0003", "S1 record: the address"},
    {"01", "0003:0004", "S1 record: a data byte"},
    {"F8", "0003:0005", "S1 record: the checksum"},
    {"\r\n", "0003:0006", "S1 record: the line end"},
    {"S9", "0003:0011", "S9 record: the record type"},
    {"03", "0003:0012", "S9 record: the count"},
    {"0100", "0003:0013", "S9 record: the start address"},
    {"FB", "0003:0014", "S9 record: the checksum"},
    {"\r\n", "0003:0015", "S9 record: the line end"},
};

// An entry's index in Calls is the number of the call made to fail, so the entries must keep the
// order of the run, repeated reads included.
TEST(SRecordWriterTest, EachFailedCallEndsTheRunWhereItHappened) {
  CheckEachCallFailingInTurn(RunProgram<SRecordWriter>, Calls);
}

// Uses the same Calls as the test above, which ties the page to locations that real failures
// report.
TEST(SRecordWriterTest, TheManualPageNamesWhereEachFailureStops) {
  CheckManualPageTable("srecconv.1", Calls);
}

}  // namespace
}  // namespace hexconv
