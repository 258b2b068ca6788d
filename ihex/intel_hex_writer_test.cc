// SPDX-License-Identifier: MIT
#include "ihex/intel_hex_writer.h"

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

// Runs the Intel HEX converter on listings held in memory and checks its exact output, its exit
// code and how it ends when one read or write fails. FakeSystem takes the input, logs the calls,
// and gathers records and failure report in one output string. The Calls table serves two tests,
// so the failing run and the manual page are held to the same locations and wording. The last test
// learns a call's index from an undisturbed run, then repeats the listing with a failure planted
// at that index.
TEST(IntelHexWriterTest, WritesExactLines) {
  struct Case {
    const char* name;
    std::vector<std::string> listing;
    std::vector<std::string> output;
  };
  // The checksum brings the low 8 bits of a line's byte sum to 0. In the typical run
  // 03+01+00+00+3E+01+C9 is 10C in hex, so F4 follows; for $FFFF the sum 1FF needs 01. A full
  // record holds 32 bytes, so the 33rd byte after :0200 opens a record at 0220. The start address
  // goes into the end record, as 0000 if the listing sets none.
  const Case cases[] = {
      {"empty listing", {}, {":00000001FF"}},
      {"only ignored lines", {"; nothing", " 12", "G0"}, {":00000001FF"}},
      {"a typical run", {":0100", "3E", "01", "C9", "$0100"}, {":030100003E01C9F4", ":00010001FE"}},
      {"33 bytes make a full record and one more",
       Join({":0200"}, DataLines(0, 33)),
       {":20020000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEE",
        ":0102200020BD", ":00000001FF"}},
      {"32 bytes make one record and no empty one",
       Join({":0100"}, DataLines(0, 32)),
       {":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEF",
        ":00000001FF"}},
      {"a start address", {"$1234"}, {":00123401B9"}},
      {"a start address whose sum wraps", {"$FFFF"}, {":00FFFF0101"}},
      {"a sum of 0 gives the checksum 00", {":0000", "FF"}, {":01000000FF00", ":00000001FF"}},
      {"data before any origin starts at 0000", {"00"}, {":0100000000FF", ":00000001FF"}},
      {"lower case in, upper case out",
       {":c000", "ab", "cd", "$c000"},
       {":02C00000ABCDC6", ":00C000013F"}},
      {"a record that runs past FFFF is one line",
       {":FFFF", "55", "66"},
       {":02FFFF00556645", ":00000001FF"}},
      {"the top of the address space in one 77-byte line",
       Join({":FFE0"}, std::vector<std::string>(32, "FF")),
       {":20FFE000" + std::string(64, 'F') + "21", ":00000001FF"}},
      {"each origin its own record",
       {":0100", "01", ":0200", "02"},
       {":0101000001FD", ":0102000002FB", ":00000001FF"}},
  };
  for (const Case& c : cases) {
    FakeSystem system(CrLfLines(c.listing));
    EXPECT_EQ(RunProgram<IntelHexWriter>(system), 0) << c.name;
    // Comparing the whole text also catches a surplus line, such as an empty data record after
    // exactly 32 bytes.
    EXPECT_EQ(system.output, CrLfLines(c.output)) << c.name;
    ExpectBothPathsAlike(CrLfLines(c.listing), 64);
  }
}

TEST(IntelHexWriterTest, EachLineIsAsWideAsItsPieces) {
  CheckLinesKeepToTheirLayouts<IntelHexLines>();
}

/// The calls of the run on CallListing, each with the location that its failure reports and
/// the operation as the manual page's table names it.
const std::vector<ExpectedCall> Calls = {
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    // the LF after "3E"
    {nullptr, "0001:0002", "reading standard input within a line"},
    {":", "0002:0001", "data record: the colon"},
    {"01", "0002:0002", "data record: the byte count"},
    {"0100", "0002:0003", "data record: the address"},
    {"00", "0002:0004", "data record: the record type"},
    {"3E", "0002:0005", "data record: a data byte"},
    {"C0", "0002:0006", "data record: the checksum"},
    {"\r\n", "0002:0007", "data record: the line end"},
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    // "$0100" runs to the end of its block
    {nullptr, "0001:0002", "reading standard input within a line"},
    // the end of the file
    {nullptr, "0001:0001", "reading standard input, to see whether it has ended"},
    {":", "0002:0001", "data record: the colon"},
    {"01", "0002:0002", "data record: the byte count"},
    {"0200", "0002:0003", "data record: the address"},
    {"00", "0002:0004", "data record: the record type"},
    {"01", "0002:0005", "data record: a data byte"},
    {"FC", "0002:0006", "data record: the checksum"},
    {"\r\n", "0002:0007", "data record: the line end"},
    {":", "0002:0011", "end record: the colon"},
    {"00", "0002:0012", "end record: the byte count"},
    {"0100", "0002:0013", "end record: the start address"},
    {"01", "0002:0014", "end record: the record type"},
    {"FE", "0002:0015", "end record: the checksum"},
    {"\r\n", "0002:0016", "end record: the line end"},
};

// The entries of Calls stand in the order the run makes its calls, a null text marking a read. A
// piece added, split or moved in the writer needs the same change there.
TEST(IntelHexWriterTest, EachFailedCallEndsTheRunWhereItHappened) {
  CheckEachCallFailingInTurn(RunProgram<IntelHexWriter>, Calls);
}

TEST(IntelHexWriterTest, TheManualPageNamesWhereEachFailureStops) {
  CheckManualPageTable("ihexconv.1", Calls);
}

// To a file, a failure is noticed at the piece that fills the buffer: the same piece whose
// write fails when every piece is a write of its own.
TEST(IntelHexWriterTest, AFileFailsAtThePieceThatFillsTheBuffer) {
  // Records of every length move the 128th byte over every kind of piece.
  for (int first = 1; first <= 32; ++first) {
    // Neither run exceeds 32 bytes, so each fits one record, and the distant origins keep the two
    // from merging.
    for (int second = 1; second <= 32; ++second) {
      const std::string listing = CrLfLines(
          Join(Join(Join({":0100"}, DataLines(0, first)), Join({":0200"}, DataLines(0, second))),
               {":0300", "33"}));
      FakeSystem device(listing);
      // As a character device, the output gets each piece as a write of its own, so the log shows
      // where every piece begins and ends.
      device.charDevice = true;
      ASSERT_EQ(RunProgram<IntelHexWriter>(device), 0);
      // The output is 54 + 2 * (first + second) bytes long, so pairs that add up to less than 37
      // never reach byte 128. At 37 that byte is the final LF.
      if (device.output.size() < 128) continue;
      // The call that writes the piece holding the 128th byte.
      std::size_t call = 0;
      // Reads are stepped over and do not count. With 126 bytes written, a line end asking for 2
      // reaches 128, so the loop stops with its index in `call`. The size check above guarantees
      // that such a write exists.
      for (std::size_t written = 0;
           device.log[call].isRead || written + device.log[call].asked < 128; ++call) {
        if (!device.log[call].isRead) written += device.log[call].asked;
      }
      FakeSystem failingDevice(listing);
      failingDevice.charDevice = true;
      // The index still fits because the same listing leads to the same calls up to the failure.
      // The 5 is the failure code, which the run must return as its exit code.
      failingDevice.answers = {{call, {IoStatus::Failed, 0, 5}}};
      ASSERT_EQ(RunProgram<IntelHexWriter>(failingDevice), 5);
      // The pieces written before the failure come first in the output, so only its last 33 bytes,
      // the report, are kept.
      const std::string report = failingDevice.output.substr(failingDevice.output.size() - 33);

      FakeSystem cleanFile(listing);
      ASSERT_EQ(RunProgram<IntelHexWriter>(cleanFile), 0);
      // A file's writes are buffered, so the index found for the device does not apply here; a
      // clean run shows where the first write falls.
      std::size_t firstWrite = 0;
      while (cleanFile.log[firstWrite].isRead) ++firstWrite;
      FakeSystem file(listing);
      file.answers = {{firstWrite, {IoStatus::Failed, 0, 5}}};
      EXPECT_EQ(RunProgram<IntelHexWriter>(file), 5) << first << " and " << second;
      // The first write fails, so no record text precedes the report, and the whole output must
      // equal the device's report, location included.
      EXPECT_EQ(file.output, report) << first << " and " << second << " data bytes";
    }
  }
}

}  // namespace
}  // namespace hexconv
