// SPDX-License-Identifier: MIT
#include "core/record_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/vector_ops.h"
#include "tests/support/listings.h"

namespace hexconv {
namespace {

/// Writes down each record it is given: "0100:112233" for data, "end 0100" for the end; the
/// digits that come with the data must be the bytes' own, upper-cased.
struct RecordingWriter {
  std::vector<std::string> records;

  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X:", address);
    std::string record = text;
    for (const std::uint8_t byte : bytes) {
      std::snprintf(text, sizeof text, "%02X", byte);
      record += text;
    }
    EXPECT_EQ(std::string(digits.begin(), digits.end()), record.substr(5)) << record;
    records.push_back(record);
  }
  void WriteEndRecord(std::uint16_t startAddress) {
    char text[16];
    std::snprintf(text, sizeof text, "end %04X", startAddress);
    records.emplace_back(text);
  }
};

/// The whole-block path's call for `count` data lines "00", "07", "0e", ... (lower case, which
/// the digits give upper-cased) from the `first`th on, then a line that is none: all of them
/// are taken, at most MaxRecordBytes.
void PutDataLines(RecordBuilder<RecordingWriter>& builder, int first, int count) {
  std::string units = CrLfLines(DataLines(7 * first, count, 7));
  for (char& c : units) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  units += "; note\r\n" + std::string(vector_ops::ReadSlack, '-');
  const auto* text = reinterpret_cast<const std::uint8_t*>(units.data());
  const std::size_t taken =
      builder.PutDataLines(std::span(text, units.size() - vector_ops::ReadSlack));
  EXPECT_EQ(taken, std::min(static_cast<std::size_t>(count), MaxRecordBytes));
}

/// Runs a script of calls: "o0100" SetOrigin, "s1234" SetStart, "p11" PutByte, "f" Finish,
/// and "d20" PutDataLines of that many lines (in decimal), valued as DataLines counts them.
void RunScript(const std::string& script, RecordBuilder<RecordingWriter>& builder) {
  std::istringstream words(script);
  int lines = 0;
  for (std::string word; words >> word;) {
    if (word[0] == 'd') {
      const int count = std::stoi(word.substr(1));
      PutDataLines(builder, lines, count);
      lines += count;
      continue;
    }
    const auto value = static_cast<std::uint16_t>(std::stoul("0" + word.substr(1), nullptr, 16));
    switch (word[0]) {
      case 'o':
        builder.SetOrigin(value);
        break;
      case 's':
        builder.SetStart(value);
        break;
      case 'p':
        builder.PutByte(value);
        break;
      case 'f':
        builder.Finish();
        break;
      default:
        ADD_FAILURE() << "bad word " << word;
    }
  }
}

/// The script for `count` data bytes 00, 01, 02, ...
std::string Bytes(int count) {
  std::string script;
  char word[8];
  for (int i = 0; i < count; ++i) {
    std::snprintf(word, sizeof word, " p%02X", i % 256);
    script += word;
  }
  return script;
}

/// The data of `count` bytes 00, 01, 02, ... from `first` on, as RecordingWriter shows it.
std::string Data(int first, int count) { return Concatenated(DataLines(first, count)); }

struct BuilderCase {
  std::string script;
  std::vector<std::string> records;
};

TEST(RecordBuilderTest, ClosesRecordsExactlyWhenTheyMustClose) {
  const BuilderCase cases[] = {
      {"f", {"end 0000"}},                                   // nothing at all
      {"s1234 f", {"end 1234"}},                             // a start line alone
      {"s1111 p01 s2222 p02 f", {"0000:0102", "end 2222"}},  // start lines split nothing
      {"o0100" + Bytes(32) + " f", {"0100:" + Data(0, 32), "end 0000"}},  // full, no empty
      {"o0100" + Bytes(33) + " f", {"0100:" + Data(0, 32), "0120:20", "end 0000"}},
      {"o0100" + Bytes(64) + " f", {"0100:" + Data(0, 32), "0120:" + Data(32, 32), "end 0000"}},
      {"o0100 o0200 p11 f", {"0200:11", "end 0000"}},  // an empty record writes nothing
      {"o0000 p11 f", {"0000:11", "end 0000"}},        // the origin is already 0000
      {"o0100 p11 p22 p33 o0103 p44 f", {"0100:11223344", "end 0000"}},  // same address
      {"o0100 p11 p22 o0200 p33 f", {"0100:1122", "0200:33", "end 0000"}},
      {"o0100 p11 p22 o0200 o0102 p33 f", {"0100:1122", "0102:33", "end 0000"}},  // adjoining
      {"o0100 p11 p22 o0100 p33 f", {"0100:1122", "0100:33", "end 0000"}},        // overlapping
      {"o0105" + Bytes(40) + " f", {"0105:" + Data(0, 32), "0125:" + Data(32, 8), "end 0000"}},
      {"offf0" + Bytes(33) + " f", {"FFF0:" + Data(0, 32), "0010:20", "end 0000"}},  // wraps
      {"offff p01 p02 o0001 p03 f", {"FFFF:010203", "end 0000"}},  // wrapped, same address
      {"p1234 f", {"0000:34", "end 0000"}},  // the high byte of a value is dropped
      {"o0100" + Bytes(32) + " o0120 p20 f",
       {"0100:" + Data(0, 32), "0120:20", "end 0000"}},  // full, same origin
  };
  for (const BuilderCase& c : cases) {
    RecordingWriter writer;
    RecordBuilder builder(writer);
    RunScript(c.script, builder);
    EXPECT_EQ(writer.records, c.records) << c.script;
  }
}

/// The values of `count` data lines from the `first`th on, as PutDataLines gives them.
std::string Lines(int first, int count) { return Concatenated(DataLines(7 * first, count, 7)); }

// Every record goes to the writer with its digits, whether its bytes came as data lines
// (lower case here, upper-cased on the way), one at a time, or both.
TEST(RecordBuilderTest, EveryRecordComesWithItsDigits) {
  const BuilderCase cases[] = {
      {"o0100 d5 f", {"0100:" + Lines(0, 5), "end 0000"}},
      {"o0100 d32 f", {"0100:" + Lines(0, 32), "end 0000"}},
      // Run on past a full record: the rest opens the next one.
      {"o0100 d20 d20 f", {"0100:" + Lines(0, 32), "0120:" + Lines(32, 8), "end 0000"}},
      {"o0100 d31 d2 f", {"0100:" + Lines(0, 32), "0120:" + Lines(32, 1), "end 0000"}},
      // A byte put alone, first, last or between.
      {"o0100 p99 d4 f", {"0100:99" + Lines(0, 4), "end 0000"}},
      {"o0100 d4 p99 f", {"0100:" + Lines(0, 4) + "99", "end 0000"}},
      {"o0100 d2 p99 d2 f", {"0100:" + Lines(0, 2) + "99" + Lines(2, 2), "end 0000"}},
      // ... and the record after it.
      {"o0100 p99 d20 d20 f", {"0100:99" + Lines(0, 31), "0120:" + Lines(31, 9), "end 0000"}},
      {"o0100 p99 d20 d12 f", {"0100:99" + Lines(0, 31), "0120:" + Lines(31, 1), "end 0000"}},
      // An origin closes a record of data lines as it does any other.
      {"o0100 d3 o0200 d3 f", {"0100:" + Lines(0, 3), "0200:" + Lines(3, 3), "end 0000"}},
      {"offf0 d20 f", {"FFF0:" + Lines(0, 20), "end 0000"}},  // wraps
  };
  for (const BuilderCase& c : cases) {
    RecordingWriter writer;
    RecordBuilder builder(writer);
    RunScript(c.script, builder);
    EXPECT_EQ(writer.records, c.records) << c.script;
  }
  RecordingWriter writer;
  RecordBuilder builder(writer);
  RunScript("offf0 d20 d20", builder);
  EXPECT_EQ(builder.CurrentAddress(), 0x0018);
  EXPECT_EQ(builder.RecordAddress(), 0x0010);
  EXPECT_EQ(builder.RecordCount(), 8);
}

TEST(RecordBuilderTest, KeepsItsAddressesInStep) {
  RecordingWriter writer;
  RecordBuilder builder(writer);
  RunScript("offf0" + Bytes(32), builder);
  EXPECT_EQ(builder.CurrentAddress(), 0x0010);
  EXPECT_EQ(builder.RecordAddress(), 0xFFF0);
  EXPECT_EQ(builder.RecordCount(), 32);
  EXPECT_TRUE(writer.records.empty()) << "a full record stays open until it must close";
}

TEST(RecordBuilderTest, FillsTheWholeAddressSpaceInFullRecords) {
  RecordingWriter writer;
  RecordBuilder builder(writer);
  for (int i = 0; i < 65536; ++i) builder.PutByte(static_cast<std::uint16_t>(i));
  builder.Finish();
  ASSERT_EQ(writer.records.size(), 2049U);
  EXPECT_EQ(writer.records[2047], "FFE0:" + Data(0xE0, 32));
  EXPECT_EQ(builder.CurrentAddress(), 0x0000);
}

TEST(RecordBuilderTest, ResetStartsANewRun) {
  RecordingWriter writer;
  RecordBuilder builder(writer);
  RunScript("o0100 s1234 p11", builder);
  builder.Reset();
  EXPECT_EQ(builder.CurrentAddress(), 0x0000);
  EXPECT_EQ(builder.RecordAddress(), 0x0000);
  EXPECT_EQ(builder.RecordCount(), 0);
  EXPECT_EQ(builder.StartAddress(), 0x0000);
  RunScript("p22 f", builder);
  EXPECT_EQ(writer.records, (std::vector<std::string>{"0000:22", "end 0000"}));
}

}  // namespace
}  // namespace hexconv
