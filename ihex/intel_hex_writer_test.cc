#include "ihex/intel_hex_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fake_system.h"
#include "core/listing_reader.h"

namespace hexconv {
namespace {

/// The listing lines, each ended by CR LF.
std::string Listing(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// The output lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) { return Listing(lines); }

std::vector<std::string> DataLines(int first, int count) {
  std::vector<std::string> lines;
  char text[4];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(text, sizeof text, "%02X", i);
    lines.emplace_back(text);
  }
  return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(IntelHexWriterTest, WritesExactLines) {
  struct Case {
    const char* name;
    std::vector<std::string> listing;
    std::vector<std::string> output;
  };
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
      {"lower case in, upper case out", {":c000", "ab", "cd", "$c000"},
       {":02C00000ABCDC6", ":00C000013F"}},
      {"a record that runs past FFFF is one line", {":FFFF", "55", "66"},
       {":02FFFF00556645", ":00000001FF"}},
      {"the top of the address space in one 77-byte line",
       Join({":FFE0"}, std::vector<std::string>(32, "FF")),
       {":20FFE000" + std::string(64, 'F') + "21", ":00000001FF"}},
      {"each origin its own record", {":0100", "01", ":0200", "02"},
       {":0101000001FD", ":0102000002FB", ":00000001FF"}},
  };
  for (const Case& c : cases) {
    FakeSystem system(Listing(c.listing));
    EXPECT_EQ(RunProgram<IntelHexWriter>(system), 0) << c.name;
    EXPECT_EQ(system.output, Lines(c.output)) << c.name;
  }
}

// A listing cut into blocks so that its run makes reads at both reading locations and writes
// of every piece of a data record and of the end record.
const std::string SmallListing = ":0100\r\n3E\r\n:0200\r\n01\r\n$0100\r\n";
const std::vector<std::size_t> SmallCuts = {10, 18, 27};

struct Call {
  const char* written;  // nullptr for a read
  Location where;
};

// On a character device every piece is one write.
const std::vector<Call> SmallRunCalls = {
    {nullptr, locations::EndOfInputTest},
    {nullptr, locations::ReadLine},  // the LF after the CR of "3E"
    {":", locations::IhexDataMark},
    {"01", locations::IhexDataCount},
    {"0100", locations::IhexDataAddress},
    {"00", locations::IhexDataType},
    {"3E", locations::IhexDataByte},
    {"C0", locations::IhexDataChecksum},
    {"\r\n", locations::IhexDataLineEnd},
    {nullptr, locations::EndOfInputTest},
    {nullptr, locations::ReadLine},  // "$0100" runs to the end of its block
    {nullptr, locations::EndOfInputTest},  // the end of the file
    {":", locations::IhexDataMark},
    {"01", locations::IhexDataCount},
    {"0200", locations::IhexDataAddress},
    {"00", locations::IhexDataType},
    {"01", locations::IhexDataByte},
    {"FC", locations::IhexDataChecksum},
    {"\r\n", locations::IhexDataLineEnd},
    {":", locations::IhexEndMark},
    {"00", locations::IhexEndCount},
    {"0100", locations::IhexEndAddress},
    {"01", locations::IhexEndType},
    {"FE", locations::IhexEndChecksum},
    {"\r\n", locations::IhexEndLineEnd},
};

std::string Report(int errorNumber, Location where) {
  const auto report = OutputStream::FormatReport(errorNumber, where);
  return std::string(report.begin(), report.end());
}

TEST(IntelHexWriterTest, ACharacterDeviceGetsEveryPieceAsItIsWritten) {
  FakeSystem system(SmallListing);
  system.cuts = SmallCuts;
  system.charDevice = true;
  ASSERT_EQ(RunProgram<IntelHexWriter>(system), 0);
  std::vector<std::string> pieces;
  for (const Call& call : SmallRunCalls) {
    if (call.written != nullptr) pieces.emplace_back(call.written);
  }
  EXPECT_EQ(system.writes, pieces);
  EXPECT_EQ(system.calls, SmallRunCalls.size());
}

TEST(IntelHexWriterTest, EachFailedCallEndsTheRunWhereItHappened) {
  for (std::size_t k = 0; k < SmallRunCalls.size(); ++k) {
    FakeSystem system(SmallListing);
    system.cuts = SmallCuts;
    system.charDevice = true;
    system.failAt = k;
    system.failure = {IoStatus::Failed, 0, 5};
    std::string before;
    for (std::size_t i = 0; i < k; ++i) {
      if (SmallRunCalls[i].written != nullptr) before += SmallRunCalls[i].written;
    }
    EXPECT_EQ(RunProgram<IntelHexWriter>(system), 5) << "call " << k;
    EXPECT_EQ(system.output, before + Report(5, SmallRunCalls[k].where)) << "call " << k;
  }
}

}  // namespace
}  // namespace hexconv
