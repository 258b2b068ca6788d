// SPDX-License-Identifier: MIT
// The record checker that the process tests and fuzzers hold the converters' output to: it
// must refuse each thing that a converter must not write, or those tests prove nothing.

#include "tests/support/record_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "tests/support/formats.h"

namespace hexconv {
namespace {

// Tests the record checker both ways, with each format's own reader. DecodeRecords returns an
// empty text for output that it accepts and a complaint otherwise. The first test also compares
// the decoded data and start address, while the second asks only that there is some complaint,
// whatever its words.
TEST(RecordCheckTest, DecodesWhatTheConvertersWrite) {
  for (const Format& format : Formats) {
    DecodedRecords decoded;
    EXPECT_EQ(DecodeRecords(format.smallRun, format.reader, decoded), "") << format.program;
    EXPECT_EQ(decoded, (DecodedRecords{{{0x0100, "3E"}}, 0x0100}));
  }
}

TEST(RecordCheckTest, RefusesWhatNoConverterMayWrite) {
  struct Case {
    const char* why;
    // Text i goes to the reader of format i, so a new format needs its text in each row: a missing
    // one would silently be an empty string.
    std::array<std::string, std::tuple_size_v<decltype(Formats)>> texts;  ///< as Formats
  };
  // Checksums are right except in the row about them, so they cannot cause the other refusals: in
  // the S1 line of 33 bytes, 24+01+00 and the data's 210 add up to 235, and the complement of 35
  // is CA.
  const Case cases[] = {
      {"a line ended by LF alone",
       {":010100003EC0\n:00010001FE\r\n", "S10401003EBC\nS9030100FB\r\n"}},
      {"lower case", {":010100003ec0\r\n:00010001FE\r\n", "S10401003ebc\r\nS9030100FB\r\n"}},
      {"no end record", {":010100003EC0\r\n", "S10401003EBC\r\n"}},
      {"two end records", {":00010001FE\r\n:00010001FE\r\n", "S9030100FB\r\nS9030100FB\r\n"}},
      {"a bad checksum", {":010100003EC1\r\n:00010001FE\r\n", "S10401003EBD\r\nS9030100FB\r\n"}},
      {"33 bytes in a record",
       {":21010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20CE\r\n"
        ":00010001FE\r\n",
        "S1240100000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20CA\r\n"
        "S9030100FB\r\n"}},
      {"a data record of no byte",
       {":00010000FF\r\n:00010001FE\r\n", "S1030100FB\r\nS9030100FB\r\n"}},
      {"more than 16 bits of address",
       {":020000040000FA\r\n:00010001FE\r\n", "S2050001003EBB\r\nS804000100FA\r\n"}},
      {"neither data nor the end: a start address, a header",
       {":04000005001234565B\r\n:00010001FE\r\n", "S0030000FC\r\nS9030100FB\r\n"}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < Formats.size(); ++i) {
      DecodedRecords decoded;
      EXPECT_NE(DecodeRecords(c.texts[i], Formats[i].reader, decoded), "")
          << c.why << ": " << c.texts[i];
    }
  }
}

}  // namespace
}  // namespace hexconv
