// SPDX-License-Identifier: MIT
#include "srec/s_record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/record_check.h"

namespace hexconv {
namespace {

// Holds the S-record reader to exact texts, for good records and for faults. The first test gives
// a list of lines in order and compares what the last one yields, so counts and termination
// records are judged by the lines before. The second gives single lines to the static ParseLine,
// which has no earlier lines to judge by: S5030001FB alone is a fault in the first test and a
// plain count in the second.
TEST(SRecordReaderTest, ReadsEachRecordInTheLightOfThoseBefore) {
  struct Case {
    std::vector<std::string> lines;
    std::string last;
  };
  // The checksum is the complement of the low byte of the sum: 04+01+00+3E is 43, so S10401003EBC
  // ends in BC. Some rows fix which rule applies: after a termination record a line without 'S' is
  // still refused for its first character, and a header may follow a count where data may not.
  const Case cases[] = {
      {{"S10401003EBC"}, "Data 0100 3E"},
      {{"S9030100FB"}, "End 0100 (0100)"},
      {{"S00600004844521B"}, "Header 0000 484452"},
      {{"s10401003ebc"}, "fault: the line is not an S-record: it does not start with 'S'"},
      {{"S10401003ebc"}, "Data 0100 3E"},
      // What srec_cat writes for 4 bytes at 123456 with 24-bit addresses, and for 3 at
      // 12345678 with 32-bit ones: S2 and S3 data, an S5 count, and S8 and S7 ends.
      {{"S208123456DEADBEEF23"}, "Data 123456 wide DEADBEEF"},
      {{"S208123456DEADBEEF23", "S5030001FB"}, "Count 0001"},
      {{"S208123456DEADBEEF23", "S5030001FB", "S8041234565F"}, "End 123456 wide (123456)"},
      {{"S30812345678010203DD", "S5030001FB", "S70512345678E6"}, "End 12345678 wide (12345678)"},
      {{"S5030000FC"}, "Count 0000"},
      {{"S5030001FB"}, "fault: the record count (S5) is 1, but 0 data records come before it"},
      {{"S10401003EBC", "S5030000FC"},
       "fault: the record count (S5) is 0, but 1 data record comes before it"},
      {{"S10401003EBC", "S10401003EBC", "S604000001FA"},
       "fault: the record count (S6) is 1, but 2 data records come before it"},
      {{"S5030000FC", "S10401003EBC"},
       "fault: a data record after the record count of line 1, which counts those before it"},
      {{"S5030000FC", "S00600004844521B"}, "Header 0000 484452"},
      {{"S9030100FB", "S10401003EBC"}, "fault: a record after the termination record of line 1"},
      {{"S9030100FB", ":00000001FF"},
       "fault: the line is not an S-record: it does not start with 'S'"},
  };
  // The last line names a failed row, so `lines` must not be empty.
  for (const Case& c : cases)
    EXPECT_EQ(LastRecordOf<SRecordReader>(c.lines), c.last) << c.lines.back();
}

TEST(SRecordReaderTest, TakesEachLineByItselfOrSaysWhyNot) {
  struct Case {
    std::string line;
    std::string record;
  };
  // The rows with a wrong type, a short S2 or data in an S9 have good checksums, so only the named
  // fault can refuse them: 03+00+00 gives FC. In the longest records the count FF is 2 address
  // bytes, 252 data bytes and the checksum.
  const Case cases[] = {
      // A record count by itself is taken as it stands.
      {"S5030001FB", "Count 0001"},
      // The most that a record holds: 252 bytes of data, or of a header.
      {"S1FF0000" + std::string(2 * 252, '0') + "00", "Data 0000 " + std::string(2 * 252, '0')},
      {"S0FF0000" + std::string(2 * 252, '0') + "00", "Header 0000 " + std::string(2 * 252, '0')},
      {"S", "fault: the record is too short: it holds no byte count"},
      {"S1", "fault: the record is too short: it holds no byte count"},
      {"S1x0", "fault: 'x' in column 3 is not a hex digit"},
      {"S100", "fault: the byte count is 0, but a record holds at least its checksum"},
      {"S10300", "fault: the byte count is 3, but 1 byte follows it"},
      {"S1030000", "fault: the byte count is 3, but 2 bytes follow it"},
      {"S1030000FD", "fault: wrong checksum: the record has FD, its bytes give FC"},
      {"S4030000FC", "fault: unknown record type S4"},
      {"SA030000FC", "fault: unknown record type SA"},
      {"S!030000FC", "fault: unknown record type S!"},
      {"S2030000FC",
       "fault: the record is too short: an S2 record holds a 3-byte address and "
       "a checksum"},
      {"S9040000FFFC", "fault: an S9 record holds no data, but this one holds 1 byte"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(SRecordReader::ParseLine(AsBytes(c.line))), c.record) << c.line;
  }
}

}  // namespace
}  // namespace hexconv
