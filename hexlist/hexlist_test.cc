// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "hexlist/hexlist.h"

namespace hexconv::hexlist {
namespace {

/// Files in memory, each read in pieces of a set size, and a read that can fail; standard
/// output can fail too. It counts the reads and keeps the size of each write.
class FakeHost final : public Host {
 public:
  std::vector<std::string> arguments;
  std::map<std::string, std::string> files;
  std::size_t piece = SIZE_MAX;
  std::size_t failAt = SIZE_MAX;  ///< A read fails once this many bytes of a file are read.
  int outputFailure = 0;
  std::string output;
  std::string error;
  std::vector<std::size_t> writes;
  std::size_t reads = 0;

  std::vector<std::string> Arguments() override { return arguments; }

  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override {
    const auto found = files.find(name);
    if (found == files.end()) {
      reason = Describe(2);
      return nullptr;
    }
    return std::make_unique<Reader>(*this, found->second);
  }

  std::string Describe(int code) override { return "error " + std::to_string(code); }

  int WriteOutput(std::string_view text) override {
    if (outputFailure != 0) return outputFailure;
    output += text;
    writes.push_back(text.size());
    return 0;
  }
  int WriteError(std::string_view text) override {
    error += text;
    return 0;
  }

 private:
  class Reader final : public InputFile {
   public:
    Reader(FakeHost& host, const std::string& content) : host_(host), content_(content) {}
    IoResult Read(std::span<std::uint8_t> buffer) override {
      ++host_.reads;
      if (position_ >= host_.failAt) return {IoStatus::Failed, 0, 5};
      const std::size_t count = std::min(
          {buffer.size(), host_.piece, content_.size() - position_, host_.failAt - position_});
      std::copy_n(content_.data() + position_, count, buffer.data());
      position_ += count;
      return {IoStatus::Done, count, 0};
    }

   private:
    FakeHost& host_;
    const std::string& content_;
    std::size_t position_ = 0;
  };
};

int List(FakeHost& host, std::vector<std::string> arguments) {
  host.arguments = std::move(arguments);
  return RunHexlist(host);
}

// Every line end, blanks, empty lines, a header with a line end in it, a line of blanks longer
// than any record, and a Ctrl-Z with padding: where the reads end must change nothing.
const std::string Mixed =
    ":020000040000FA\r\n"
    ":0300300002337A1E  \n"
    "\r"
    ":03FFFE00010203FA\r\n" +
    std::string(1500, ' ') +
    "\r\n"
    ":00010001FE\t\r\n"
    "\x1a\x1a\r\n";
const std::string SRecords =
    "S00A0000480D0A656C6C6FEA\r"
    "S10601000233378C\n"
    "S5030001FB\r\n";

TEST(HexlistTest, WhereTheReadsEndChangesNothing) {
  FakeHost whole;
  whole.files = {{"a.hex", Mixed}, {"b.s19", SRecords}};
  // The second record runs past FFFF under an extended address.
  ASSERT_EQ(List(whole, {"a.hex"}), 1);
  EXPECT_EQ(whole.error,
            "a.hex:4: error: the data runs from FFFE to 10000, past FFFF: a 16-bit "
            "listing cannot hold it\n");
  whole.files["a.hex"].replace(0, 17, "");
  whole.error.clear();
  whole.output.clear();
  ASSERT_EQ(List(whole, {"a.hex", "b.s19"}), 0) << whole.error;
  EXPECT_EQ(whole.output,
            ":0030\r\n02\r\n33\r\n7A\r\n:FFFE\r\n01\r\n02\r\n03\r\n; Hello\r\n:0100\r\n02\r\n33\r\n"
            "37\r\n$0100\r\n");
  for (std::size_t piece = 1; piece <= 160; ++piece) {
    FakeHost pieces;
    pieces.files = whole.files;
    pieces.piece = piece;
    EXPECT_EQ(List(pieces, {"a.hex", "b.s19"}), 0) << "pieces of " << piece;
    EXPECT_EQ(pieces.output, whole.output) << "pieces of " << piece;
    EXPECT_EQ(pieces.error, "") << "pieces of " << piece;
  }
}

TEST(HexlistTest, ALineLongerThanAnyRecordIsAFaultInAnyPieces) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, SIZE_MAX}) {
    FakeHost host;
    host.files["a.hex"] = ":00000001FF\r\n:" + std::string(1023, '0') + " x\r\n";
    host.piece = piece;
    EXPECT_EQ(List(host, {"a.hex"}), 1);
    EXPECT_EQ(host.error,
              "a.hex:2: error: the line is longer than any record (over 1024 characters)\n");
  }
}

TEST(HexlistTest, AFailedReadEndsTheRunAfterWhatCameBefore) {
  FakeHost host;
  host.files["a.hex"] = ":0300300002337A1E\r\n:00000001FF\r\n";
  host.failAt = 19;
  EXPECT_EQ(List(host, {"a.hex"}), 2);
  EXPECT_EQ(host.output, ":0030\r\n02\r\n33\r\n7A\r\n");
  EXPECT_EQ(host.error, "hexlist: a.hex: error 5\n");
  host.output.clear();
  host.error.clear();
  EXPECT_EQ(List(host, {"missing.hex", "a.hex"}), 2);
  EXPECT_EQ(host.error, "hexlist: missing.hex: error 2\n");
  EXPECT_EQ(host.output, "");
}

TEST(HexlistTest, AFailedWriteIsNeverSuccessAndEndsTheReading) {
  // 32 bytes a record at 0000, each after an origin line but the first, and four characters a
  // byte: 1 MiB of data lines.
  std::string big;
  for (int record = 0; record < 8192; ++record)
    big += ":20000000" + std::string(64, '0') + "E0\r\n";
  FakeHost host;
  host.files["big.hex"] = big + ":00000001FF\r\n";
  host.piece = 4096;
  EXPECT_EQ(List(host, {"big.hex"}), 0);
  EXPECT_EQ(host.output.size(), 8192 * (7 + 32 * 4));
  EXPECT_LE(*std::ranges::max_element(host.writes), std::size_t{1} << 16);
  EXPECT_LE(host.writes.size(), 8192 * 32 * 4 / (std::size_t{1} << 16) + 2);

  FakeHost failing;
  failing.files = host.files;
  failing.piece = 4096;
  failing.outputFailure = 28;
  EXPECT_EQ(List(failing, {"big.hex"}), 2);
  EXPECT_EQ(failing.error, "hexlist: standard output: error 28\n");
  EXPECT_LT(failing.reads, host.reads / 10);
  // After a fault too, and for the help.
  failing.files["bad.hex"] = ":0100000000FF\r\n:0100000000FE\r\n";
  failing.error.clear();
  EXPECT_EQ(List(failing, {"bad.hex"}), 2);
  EXPECT_EQ(failing.error,
            "bad.hex:2: error: wrong checksum: the record has FE, its bytes give FF\n"
            "hexlist: standard output: error 28\n");
  EXPECT_EQ(List(failing, {"--help"}), 2);
  EXPECT_EQ(List(failing, {"--version"}), 2);
}

}  // namespace
}  // namespace hexconv::hexlist
