// SPDX-License-Identifier: MIT
#include "hexfile/hex_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text.h"
#include "tests/support/fake_host.h"

namespace hexconv {
namespace {

/// A sink that records what it is handed, one line each, and refuses the data of a set call.
class RecordingSink final : public HexSink {
 public:
  // Returning a non-empty string is how the sink refuses. The call is recorded before the refusal
  // is decided, so a refused call still shows in `calls_`. `data_` is incremented before the
  // comparison, so it is at least 1 there and a `refuse_` of 0 matches no call.
  std::string PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                      std::uint64_t line) override {
    calls_.push_back("data " + HexText(address) + " " + std::to_string(bytes.size()) + " line " +
                     std::to_string(line));
    return ++data_ == refuse_ ? "refused" : "";
  }
  // Remarks leave no entry, so a header's text cannot disturb the expected lists of calls.
  void PutRemark(std::string_view /*text*/) override {}
  // `meant` becomes part of the recorded text, so a start of 0 that a record gives on purpose
  // ("start 0000 meant f:1") differs from one that merely falls out of the end record ("start 0000
  // f:2").
  std::string SetStart(std::uint32_t address, bool meant, std::string where) override {
    calls_.push_back("start " + HexText(address) + (meant ? " meant " : " ") + where);
    return {};
  }
  int Failure() const override { return 0; }

  std::size_t refuse_ = 0;  ///< The data call, from 1, that is refused; 0 for none.
  std::vector<std::string> calls_;

 private:
  std::size_t data_ = 0;
};

// An end record with start address 0. It takes a line of its own, so after one record its start is
// reported at f:2, after two at f:3.
const std::string End = ":00000001FF\n";

TEST(HexFileReaderTest, EachToolGetsTheAddressesItHolds) {
  const struct {
    const char* why;
    std::string text;
    // Left empty where the listing must refuse the file: the loop then expects a fault instead of
    // calls.
    std::vector<std::string> listing;  ///< What HexAddresses::Listing hands on.
    // In the 02 case, segment 1000 gives base 10000, and offset FFFF makes 1FFFF; both bytes
    // arrive in one call, with no wrap to 0000.
    std::vector<std::string> memory;   ///< What HexAddresses::Memory hands on.
  } cases[] = {
      {"16-bit data past FFFF: the listing's sink wraps it, memory's gets two pieces",
       ":02FFFF000102FD\n" + End,
       {"data FFFF 2 line 1", "start 0000 f:2"},
       {"data FFFF 1 line 1", "data 0000 1 line 1", "start 0000 f:2"}},
      {"data under an 02 record, at base and offset: past FFFF for a listing",
       ":020000021000EC\n:02FFFF000102FD\n" + End,
       {},
       {"data 1FFFF 2 line 2", "start 0000 f:3"}},
      {"a record of no data",
       ":00001000F0\n" + End,
       {"data 0010 0 line 1", "start 0000 f:2"},
       {"start 0000 f:2"}},
      {"an S7 start of 0: memory counts it",
       "S30600010000AA4E\nS70500000000FA\n",
       {},
       {"data 10000 1 line 1", "start 0000 meant f:2"}},
      {"an S9 start of 0 counts for neither",
       "S1040010AA41\nS9030000FC\n",
       {"data 0010 1 line 1", "start 0000 f:2"},
       {"data 0010 1 line 1", "start 0000 f:2"}},
      {"an 05 start of 0 counts for both, by the line that gives it",
       ":0400000500000000F7\n" + End,
       {"start 0000 meant f:1"},
       {"start 0000 meant f:1"}},
      {"an 05 start past FFFF: memory's alone",
       ":04000005000123458E\n" + End,
       {},
       {"start 12345 meant f:1"}},
  };
  for (const auto& c : cases) {
    for (const HexAddresses addresses : {HexAddresses::Listing, HexAddresses::Memory}) {
      RecordingSink sink;
      const auto reader = std::make_unique<HexFileReader>(sink, addresses);
      FakeFile file(c.text);
      // The name "f" is what appears before the colon in each recorded start, as in "f:2".
      const FileVerdict verdict = reader->Read(file, "f");
      const bool memory = addresses == HexAddresses::Memory;
      const auto& expected = memory ? c.memory : c.listing;
      // Data wider than a listing holds: the fault alone.
      if (expected.empty()) {
        EXPECT_EQ(verdict.kind, FileVerdict::Kind::Fault) << c.why;
        // What the sink was handed before the fault is left unchecked.
        continue;
      }
      EXPECT_EQ(verdict.kind, FileVerdict::Kind::Read) << c.why << ": " << verdict.text;
      // Compares whole vectors, so the order of the calls counts too: data first, then the start.
      EXPECT_EQ(sink.calls_, expected) << c.why << (memory ? ", memory" : ", listing");
      // Each record in these texts ends with one newline, the end record included, so counting
      // newlines gives the number of records: 2 for the first case.
      EXPECT_EQ(reader->Records(), std::count(c.text.begin(), c.text.end(), '\n')) << c.why;
    }
  }
}

TEST(HexFileReaderTest, TheSinksRefusalIsAFaultAtItsLineAndEndsTheReading) {
  const std::string text = ":01000000AA55\n:01000100BB43\n:01000200CC31\n" + End;
  for (const HexAddresses addresses : {HexAddresses::Listing, HexAddresses::Memory}) {
    RecordingSink sink;
    sink.refuse_ = 2;
    const auto reader = std::make_unique<HexFileReader>(sink, addresses);
    FakeFile file(text);
    const FileVerdict verdict = reader->Read(file, "f");
    EXPECT_EQ(verdict.kind, FileVerdict::Kind::Fault);
    EXPECT_EQ(verdict.line, 2U);
    EXPECT_EQ(verdict.text, "refused");
    // The accepted call and the refused one; neither the third record nor the end record's start
    // may reach the sink.
    EXPECT_EQ(sink.calls_.size(), 2U);
  }
  // A binary's refusal has no line.
  RecordingSink sink;
  sink.refuse_ = 1;
  const auto reader = std::make_unique<HexFileReader>(sink);
  FakeFile file("abc");
  std::uint32_t address = 0;
  // The three bytes "abc" are raw data here, not a malformed record, so the only possible fault is
  // the sink's refusal.
  const FileVerdict verdict = reader->ReadBinary(file, address);
  EXPECT_EQ(verdict.kind, FileVerdict::Kind::Fault);
  EXPECT_EQ(verdict.line, 0U);
  EXPECT_EQ(verdict.text, "refused");
}

}  // namespace
}  // namespace hexconv
