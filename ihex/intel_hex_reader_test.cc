// SPDX-License-Identifier: MIT
#include "ihex/intel_hex_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/record_check.h"

namespace hexconv {
namespace {

TEST(IntelHexReaderTest, ReadsEachRecordInTheLightOfThoseBefore) {
  struct Case {
    std::vector<std::string> lines;
    std::string last;
  };
  const Case cases[] = {
      {{":030100003E01C9F4"}, "Data 0100 3E01C9"},
      {{":0300000002000CEF"}, "Data 0000 02000C"},
      {{":00010001FE"}, "End 0100 (0100)"},
      {{":0b0100003e01c90001020304050607d0"}, "Data 0100 3E01C90001020304050607"},  // lower case
      // What srec_cat writes for 4 bytes at 123456, run 0x123456: a linear address (04), a
      // start linear address (05), which the end record carries on.
      {{":020000040012E8"}, "Address 120000 wide"},
      {{":020000040012E8", ":04345600DEADBEEF3A"}, "Data 123456 wide DEADBEEF"},
      {{":04000005001234565B"}, "Start 123456 wide (123456)"},
      {{":020000040012E8", ":04345600DEADBEEF3A", ":04000005001234565B", ":00000001FF"},
       "End 123456 wide (123456)"},
      // And what srec_cat writes with -address-length=3 for 12340: a segment (02) of 1000, and
      // a start segment address (03) of the start's two halves, which an 8086 takes as 2350.
      {{":020000021000EC", ":04234000010203048F"}, "Data 12340 wide 01020304"},
      {{":040000030001234095"}, "Start 2350 wide (0001:2340 is 2350)"},
      // python3-intelhex puts the start (03) first.
      {{":0400000312340005AE", ":020000040001F9", ":04234000010203048F", ":00000001FF"},
       "End 12345 wide (1234:0005 is 12345)"},
      // A later extended address replaces the one before; 04 0000 is in force, not absent.
      {{":020000040012E8", ":020000040000FA", ":01FFFF0011F0"}, "Data FFFF wide 11"},
      {{":020000040012E8", ":020000021000EC", ":0100050011E9"}, "Data 10005 wide 11"},
      {{":00000001FF", ":00000001FF"}, "fault: a record after the end record of line 1"},
      // A line that is no record is told as such before the record after the end.
      {{":00000001FF", "S9030000FC"},
       "fault: the line is not an Intel HEX record: it does not start with ':'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LastRecordOf<IntelHexReader>(c.lines), c.last) << c.lines.back();
}

TEST(IntelHexReaderTest, TakesEachLineByItselfOrSaysWhyNot) {
  const std::string full = ":FF000000" + std::string(2 * 255, 'A') + "AB";
  struct Case {
    std::string line;
    std::string record;
  };
  const Case cases[] = {
      {":020000040012E8", "Address 120000 wide"},
      {full, "Data 0000 " + std::string(2 * 255, 'A')},  // the most data a record holds
      {"", "fault: the line is not an Intel HEX record: it does not start with ':'"},
      {":0000000g", "fault: 'g' in column 9 is not a hex digit"},
      {":00000001F\x01", "fault: the byte 01 in column 11 is not a hex digit"},
      {":0000000\xE9", "fault: the byte E9 in column 9 is not a hex digit"},
      {":00000001F", "fault: the record has an odd number of hex digits (9)"},
      {":00000001",
       "fault: the record is too short: it holds 4 bytes, and one holds at least 5 "
       "(byte count, address, type and checksum)"},
      {":0100000000", "fault: the byte count is 1, but the record holds 0 data bytes"},
      // Far longer than any record: its count is told, not a checksum.
      {":01000000" + std::string(1000, '0'),
       "fault: the byte count is 1, but the record holds 499 data bytes"},
      {":00000001FE", "fault: wrong checksum: the record has FE, its bytes give FF"},
      {":00000006FA", "fault: unknown record type 06"},
      {":0100000100FE", "fault: an end record (01) holds 1 byte, but one holds 0"},
      {":03000004001200E7",
       "fault: an extended linear address record (04) holds 3 bytes, but one holds 2"},
      {":020000030012E9",
       "fault: a start segment address record (03) holds 2 bytes, but one holds 4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(IntelHexReader::ParseLine(AsBytes(c.line))), c.record) << c.line;
  }
}

TEST(IntelHexReaderTest, AFileEndsWithItsEndRecordAlone) {
  IntelHexReader reader;
  EXPECT_EQ(reader.EndOfFile(), "the file ends without an end record (01): it may be cut short");
  reader.Read(AsBytes(":030100003E01C9F4"), 1);
  EXPECT_NE(reader.EndOfFile(), "");
  reader.Read(AsBytes(":00010001FE"), 2);
  EXPECT_EQ(reader.EndOfFile(), "");
}

}  // namespace
}  // namespace hexconv
