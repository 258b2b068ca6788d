// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lstcheck/lstcheck.h"
#include "tests/support/fake_host.h"

namespace hexconv::lstcheck {
namespace {

// A listing with a slip of every kind that one file can hold, the cut line and a SUB among
// them, so that where the reads end matters.
const std::string Slips =
    "\xEF\xBB\xBF:0100\r\n"
    "3F ; byte\r\n"
    "Entry point\r\n"
    "  3E\r"
    ":0100 ; reset\r\n" +
    std::string(300, '1') +
    "\r\n"
    "DEAD\r\n"
    "Loop\r\n"
    "\n3E ; behind a lone LF\r\n"
    ":FFFE\r\n01\r\n02\r\n03\r\n"
    ":0100\r\n01\r\n02\r\n"
    "$12345\r\n"
    "3E\x1a"
    "01\r\n";

int Check(FakeHost& host, std::vector<std::string> arguments) {
  host.arguments = std::move(arguments);
  return RunLstcheck(host);
}

TEST(LstcheckTest, WhereTheReadsEndChangesNothing) {
  FakeHost whole;
  whole.files["a.lst"] = {Slips};
  ASSERT_EQ(Check(whole, {"--map", "a.lst"}), 1);
  for (const char* kind :
       {"[encoding]", "[data-text]", "[ignored-value]", "[address-text]", "[long-line]",
        "[ignored-text]", "[wrap]", "[overlap]", "[line-ends]", "[after-end]"}) {
    EXPECT_NE(whole.error.find(kind), std::string::npos) << kind;
  }
  for (std::size_t piece = 1; piece <= 130; ++piece) {
    FakeHost pieces;
    pieces.files["a.lst"] = {Slips, piece};
    EXPECT_EQ(Check(pieces, {"--map", "a.lst"}), 1);
    EXPECT_EQ(pieces.error, whole.error) << "pieces of " << piece;
    EXPECT_EQ(pieces.output, whole.output) << "pieces of " << piece;
  }
}

TEST(LstcheckTest, AFailedReadIsReportedAndTheOtherFilesAreChecked) {
  // The read fails after the first line, and again at the very end, behind the SUB, where
  // the converters would not read but the check does.
  for (const std::size_t failAt : {std::size_t{11}, Slips.size()}) {
    FakeHost host;
    host.files["bad.lst"] = {Slips, SIZE_MAX, failAt};
    host.files["good.lst"] = {"DEAD\r\n"};
    EXPECT_EQ(Check(host, {"--map", "bad.lst", "good.lst"}), 2);
    const std::size_t report = host.error.find("lstcheck: bad.lst: error 5\n");
    ASSERT_NE(report, std::string::npos) << host.error;
    EXPECT_EQ(host.error.substr(report + 27, 15), "good.lst:1: war");
    // No map for the file that could not be read.
    EXPECT_EQ(host.output, "good.lst:\n0000-0000\t1\nstart 0000\n");
  }
}

TEST(LstcheckTest, AFailedWriteIsNeverSuccess) {
  FakeHost output;
  output.files["a.lst"] = {"3E\r\n"};
  output.outputFailure = 28;
  EXPECT_EQ(Check(output, {"--map", "a.lst"}), 2);
  EXPECT_EQ(output.error, "lstcheck: standard output: error 28\n");
  EXPECT_EQ(Check(output, {"--help"}), 2);
  EXPECT_EQ(Check(output, {"--version"}), 2);

  FakeHost error;
  error.files["a.lst"] = {"DEAD\r\n"};
  error.errorFailure = 32;
  EXPECT_EQ(Check(error, {"a.lst"}), 2);
  error.files["a.lst"] = {"3E\r\n"};
  EXPECT_EQ(Check(error, {"a.lst"}), 0);  // nothing to say, so nothing failed
}

TEST(LstcheckTest, MapCountsEachAddressOnceAndSplitsARunPastFFFF) {
  FakeHost host;
  host.files["a.lst"] = {":FFFE\r\n01\r\n02\r\n03\r\n:FFFF\r\n04\r\n$FFFE\r\n"};
  EXPECT_EQ(Check(host, {"--map", "a.lst"}), 1);
  EXPECT_EQ(host.output, "0000-0000\t1\nFFFE-FFFF\t2\nstart FFFE\n");
}

}  // namespace
}  // namespace hexconv::lstcheck
