// SPDX-License-Identifier: MIT
#include "core/listing_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "core/convert_listing.h"
#include "core/converter_reader.h"
#include "core/vector_ops.h"
#include "tests/support/both_paths.h"
#include "tests/support/fake_system.h"

namespace hexconv {
namespace {

/// A builder that writes down what the driver asks of it, and counts the data lines that the
/// whole-block path took.
struct CallLog {
  std::string calls;
  std::size_t linesInBlocks = 0;

  void Add(const char* name, std::uint16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %04X ", name, value);
    calls += text;
  }
  void Reset() { calls += "reset "; }
  void SetOrigin(std::uint16_t address) { Add("origin", address); }
  void SetStart(std::uint16_t address) { Add("start", address); }
  void PutByte(std::uint16_t value) { Add("byte", value); }
  /// The whole-block path's data lines, written down as PutByte of each.
  std::size_t PutDataLines(std::span<const std::uint8_t> units) {
    constexpr std::size_t Most = ListingReader<>::BlockSize / 4;
    std::array<std::uint8_t, Most + vector_ops::WriteSlack> bytes{};
    std::array<std::uint8_t, 2 * (Most + vector_ops::WriteSlack)> digits{};
    const std::size_t count =
        vector_ops::DecodeDataLines(units.data(), units.size() / 4, bytes.data(), digits.data());
    for (const std::uint8_t byte : std::span(bytes.data(), count)) PutByte(byte);
    linesInBlocks += count;
    return count;
  }
  void Finish() { calls += "finish"; }
};

struct Converted {
  std::string calls;
  std::size_t readsAfterEnd;
};

Converted Convert(const std::string& input, std::vector<std::size_t> cuts) {
  FakeSystem system(input);
  system.cuts = std::move(cuts);
  OutputStream output(system);
  ListingReader reader(system, output);
  CallLog log;
  ConvertListing(reader, log);
  return {log.calls, system.readsAfterEnd};
}

struct ListingCase {
  const char* name;
  std::string input;
  std::string calls;  // between "reset " and "finish"
};

void PrintTo(const ListingCase& c, std::ostream* out) { *out << c.name; }

const std::string Ones255(255, '1');

const ListingCase ListingCases[] = {
    {"empty input", "", ""},
    {"colon and dollar alone are zero", ":\r\n$\r\n", "origin 0000 start 0000 "},
    {"origin keeps the last four digits", ":12345\r\n", "origin 2345 "},
    {"origin with a prefix", ":0x100\r\n", "origin 0100 "},
    {"start in mixed case", "$BeeF\r\n", "start BEEF "},
    {"a later start line is passed on too", "$1111\r\n$2222\r\n", "start 1111 start 2222 "},
    {"a remark's hex letters count", "3F ; byte\r\n", "byte 3FBE "},
    {"a word is a data line", "Data\r\n", "byte 0DAA "},
    {"lower-case digits", "ab\r\n", "byte 00AB "},
    {"ignored first bytes",
     " 12\r\n\t12\r\n;12\r\nG1\r\nz\r\n\x80"
     "1\r\n" +
         std::string(1, '\0') + "1\r\n",
     ""},
    {"empty lines", "\r\n\r\n\r", ""},
    {"a lone CR ends a line", "12\r34\r", "byte 0012 byte 0034 "},
    {"CR CR LF is a line and an empty line", "12\r\r\n34\r\n", "byte 0012 byte 0034 "},
    {"LF-only input is one line", "12\n34\n:0100\n56\n", "byte 0056 "},
    {"an LF after CR LF starts an ignored line", "12\r\n\n34\r\n56\r\n", "byte 0012 byte 0056 "},
    {"SUB ends the input inside a line",
     "12\r\n34\x1A"
     "56\r\n78\r\n",
     "byte 0012 byte 0034 "},
    {"SUB as the first byte",
     "\x1A"
     "12\r\n",
     ""},
    {"SUB at the start of a later line",
     "12\r\n\x1A"
     "34\r\n",
     "byte 0012 "},
    {"the last line needs no line end", "12\r\n7F", "byte 0012 byte 007F "},
    {"only 255 bytes of a line count", Ones255 + "2\r\n34\r\n", "byte 1111 byte 0034 "},
    {"a line of exactly 255 bytes is whole", std::string(254, '1') + "2\r\n34\r\n",
     "byte 1112 byte 0034 "},
    {"the skipped rest of a long line stops at SUB",
     Ones255 + "2222\x1A"
               "34\r\n",
     "byte 1111 "},
    {"the skipped rest of a long line runs to the end", Ones255 + "2222", "byte 1111 "},
    {"a long line ended by a lone CR",
     Ones255 + "22\r"
               "34\r",
     "byte 1111 byte 0034 "},
    {"a typical listing", ":0100\r\n3E\r\n01\r\nC9\r\n$0100\r\n",
     "origin 0100 byte 003E byte 0001 byte 00C9 start 0100 "},
    // Two bytes and CR LF, the shape that is read at one look, but not two digits.
    {"a digit and a semicolon", "7;\r\n", "byte 0007 "},
    {"a semicolon and a digit", ";7\r\n", ""},
    {"a colon and a digit", ":5\r\n", "origin 0005 "},
    {"a dollar sign and a digit", "$7\r\n", "start 0007 "},
    {"a NUL as the first byte of the input", std::string(1, '\0') + "7\r\n12\r\n", "byte 0012 "},
    // Where a whole read of 128 bytes ends: inside a line, or between its CR and LF.
    {"a line and its CR LF fill the block", std::string(124, '1') + "AB\r\n34\r\n",
     "byte 11AB byte 0034 "},
    {"a line of 128 bytes fills the block", std::string(126, '1') + "AB\r\n34\r\n",
     "byte 11AB byte 0034 "},
    {"a CR ends the block, its LF begins the next", std::string(126, '1') + "5\r\n34\r\n",
     "byte 1115 byte 0034 "},
    {"a two-digit line ends the block", std::string(122, '1') + "\r\n12\r\n34\r\n",
     "byte 1111 byte 0012 byte 0034 "},
    {"two digits and a CR end the block", std::string(123, '1') + "\r\n12\r\n34\r\n",
     "byte 1111 byte 0012 byte 0034 "},
};

class ListingReaderTest : public testing::TestWithParam<ListingCase> {};

TEST_P(ListingReaderTest, GivesTheSameCallsHoweverTheInputIsSplit) {
  const ListingCase& c = GetParam();
  const std::string expected = "reset " + c.calls + "finish";

  const Converted whole = Convert(c.input, {});
  EXPECT_EQ(whole.calls, expected);
  EXPECT_EQ(whole.readsAfterEnd, 0U) << "read again after the end of the file";

  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < c.input.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(Convert(c.input, everyByte).calls, expected) << "one byte per read";

  for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
    EXPECT_EQ(Convert(c.input, {cut}).calls, expected) << "split at " << cut;
  }
  ExpectBothPathsAlike(c.input);
}

INSTANTIATE_TEST_SUITE_P(Listings, ListingReaderTest, testing::ValuesIn(ListingCases),
                         [](const testing::TestParamInfo<ListingCase>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name)) {
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           }
                           return name;
                         });

// ReadListingLine gives each line without its end, however the input is cut into reads.
TEST(ListingReaderTest, ReadListingLineGivesEachLineWithoutItsEnd) {
  const std::string input =
      "3E\r\nab\r\r\n; note\r\n:0100\r\n" + std::string(300, '1') + "\r\n12\n34\r\n7F";
  const std::vector<std::string> lines = {
      "3E", "ab", "", "; note", ":0100", std::string(255, '1'), "12\n34", "7F"};
  for (std::size_t cut = 0; cut < input.size(); ++cut) {  // 0: read whole
    FakeSystem system(input);
    if (cut > 0) system.cuts = {cut};
    OutputStream output(system);
    ListingReader reader(system, output);
    std::vector<std::string> read;
    while (!reader.AtEndOfInput()) {
      const auto line = reader.ReadListingLine();
      read.emplace_back(line.begin(), line.end());
    }
    EXPECT_EQ(read, lines) << "cut at " << cut;
  }
}

// A line that the block holds whole, with the byte after its CR, is given as the block's own
// bytes; only a line that a block's end cuts, or a long one, is copied. A scan that missed a
// line's CR would still give the right text, from the slow copy, and only this shows it.
TEST(ListingReaderTest, ALineTheBlockHoldsWholeIsNotCopied) {
  const std::string input = "3E\r\nabc\r\n; note\r\n:0100\r\n12\r7F\r\n\r\nFF\r\n";
  const std::vector<std::size_t> starts = {0, 4, 9, 17, 24, 27, 31, 33};
  FakeSystem system(input);
  OutputStream output(system);
  ListingReader reader(system, output);
  std::vector<std::size_t> read;
  const std::uint8_t* first = nullptr;
  while (!reader.AtEndOfInput()) {
    const auto line = reader.ReadListingLine();
    if (first == nullptr) first = line.data();
    read.push_back(static_cast<std::size_t>(line.data() - first));
  }
  EXPECT_EQ(read, starts);
}

// DataLineUnits offers units only where a two-digit line may start, so that a listing of other
// lines does not try the whole-block path at each of them.
TEST(ListingReaderTest, DataLineUnitsAreOfferedOnlyWhereATwoDigitLineMayStart) {
  struct Case {
    const char* input;
    std::size_t units;  // bytes of DataLineUnits at the start of the input
  };
  const Case cases[] = {
      {"12\r\n34\r\n", 8},  // two data lines
      {"7;\r\n34\r\n", 8},  // the shape of one: the builder tells
      {"12\r\n3\r\n", 4},   // a unit and a byte
      {"123\r\n4\r\n", 0},  // a longer line
      {"; note\r\n", 0},    // a remark
      {"1\r\n23\r\n", 0},   // a shorter line
  };
  for (const Case& c : cases) {
    FakeSystem system(c.input);
    OutputStream output(system);
    ListingReader reader(system, output);
    ASSERT_FALSE(reader.AtEndOfInput()) << c.input;
    EXPECT_EQ(reader.DataLineUnits().size(), c.units) << c.input;
  }
}

TEST(ListingReaderTest, ReadsInBlocksOfAtMost128Bytes) {
  // 200 data lines of 4 bytes: every read is full but for the last.
  std::string input;
  for (int i = 0; i < 200; ++i) input += "5A\r\n";
  FakeSystem system(input);
  OutputStream output(system);
  ListingReader reader(system, output);
  CallLog log;
  ConvertListing(reader, log);
  EXPECT_EQ(system.log.size(), (input.size() + 127) / 128 + 1);  // the last read finds the end
  // Each read asks for 128 bytes: six get them all, one the last 32, one the end. A reader
  // that asked for 129 bytes at a time would make as many reads.
  std::vector<std::pair<std::size_t, std::size_t>> reads;  // asked, delivered
  for (const FakeSystem::Call& call : system.log) reads.emplace_back(call.asked, call.result.count);
  std::vector<std::pair<std::size_t, std::size_t>> blocks(6, {128, 128});
  blocks.insert(blocks.end(), {{128, 32}, {128, 0}});
  EXPECT_EQ(reads, blocks);
}

// A line cut by the end of a block is carried into the next one, so that a run of data lines
// goes a block at a time, the line across the blocks' ends too, wherever in it they fall.
TEST(ListingReaderTest, DataLinesGoABlockAtATimeAcrossTheEndsOfBlocks) {
  for (const std::string prefix : {"", "\r", "\r\n", ";\r\n"}) {
    // 97 lines leave a last block of a single line, 100 one of four.
    for (const std::size_t lines : {97U, 100U}) {
      std::string input = prefix;
      for (std::size_t i = 0; i < lines; ++i) input += i % 2 == 0 ? "5A\r\n" : "c3\r\n";
      FakeSystem system(input);
      OutputStream output(system);
      ListingReader reader(system, output);
      CallLog log;
      ConvertListing(reader, log);
      EXPECT_EQ(log.linesInBlocks, lines) << prefix.size() << " bytes before the data lines";
    }
  }
}

// A break is looked for before every read, and a read that a signal interrupted is made again.
TEST(ListingReaderTest, ABreakOrAnInterruptionAtARead) {
  std::string input;
  for (int i = 0; i < 75; ++i) input += "5A\r\n";  // 32 lines to a block of 128 bytes
  std::string block;
  for (int i = 0; i < 32; ++i) block += "byte 005A ";
  const IoResult interrupted{IoStatus::Interrupted, 0, 4};
  struct Case {
    const char* name;
    std::map<std::size_t, IoResult> answers;
    std::optional<std::size_t> breakAt;
    std::string calls;  // after "reset "
    int status;         // -1: the run ends normally
    std::size_t reads;
  };
  const Case cases[] = {
      {"an interrupted read is made again", {{1, interrupted}}, {}, "", -1, 5},
      {"a break before the first read", {}, 0, "", 255, 0},
      {"a break before a later read", {}, 1, block, 255, 1},
      {"a break that interrupted a read", {{1, interrupted}}, 2, block, 255, 2},
  };
  for (const Case& c : cases) {
    FakeSystem system(input);
    system.answers = c.answers;
    system.breakAt = c.breakAt;
    OutputStream output(system);
    ListingReader reader(system, output);
    CallLog log;
    int status = -1;
    try {
      ConvertListing(reader, log);
    } catch (const ExitCalled& exit) {
      status = exit.status;
    }
    const std::string all = status == -1 ? Convert(input, {}).calls : "reset " + c.calls;
    EXPECT_EQ(log.calls, all) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(system.log.size(), c.reads) << c.name;
  }
}

}  // namespace
}  // namespace hexconv
