// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hexlist/hexlist.h"
#include "tests/support/fake_host.h"

namespace hexconv::hexlist {
namespace {

/// The fake host's files and streams, and a count of the reads and the size of each write.
class CountingHost final : public Host {
 public:
  // Public, so that a test can set the files, arguments and failures on it and read back its
  // output.
  FakeHost host;
  // Shared by every file that this host opens, so it adds up over a whole run.
  std::size_t reads = 0;
  // Holds text and byte writes alike, each noted before it is passed on, so a write that fails is
  // counted too.
  std::vector<std::size_t> writes;

  std::vector<std::string> Arguments() override { return host.Arguments(); }
  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override {
    std::unique_ptr<InputFile> file = host.Open(name, reason);
    return file ? std::make_unique<Counted>(std::move(file), reads) : nullptr;
  }
  std::string Describe(int code) override { return host.Describe(code); }
  int WriteOutput(std::string_view text) override {
    writes.push_back(text.size());
    return host.WriteOutput(text);
  }
  int WriteError(std::string_view text) override { return host.WriteError(text); }
  int WriteOutputBytes(std::span<const std::uint8_t> bytes) override {
    writes.push_back(bytes.size());
    return host.WriteOutputBytes(bytes);
  }
  bool HelpOnSlash() override { return host.HelpOnSlash(); }
  bool OutputIsTerminal() override { return host.OutputIsTerminal(); }
  std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) override {
    return host.Create(name, reason);
  }

 private:
  class Counted final : public InputFile {
   public:
    Counted(std::unique_ptr<InputFile> file, std::size_t& reads)
        : file_(std::move(file)), reads_(reads) {}
    IoResult Read(std::span<std::uint8_t> buffer) override {
      ++reads_;
      return file_->Read(buffer);
    }
    bool Rewind() override { return file_->Rewind(); }

   private:
    std::unique_ptr<InputFile> file_;
    std::size_t& reads_;
  };
};

// Replaces the arguments but leaves output and error as they are, so a test that runs one host
// again clears what it compares.
int List(FakeHost& host, std::vector<std::string> arguments) {
  host.arguments = std::move(arguments);
  return RunHexlist(host);
}

int List(CountingHost& host, std::vector<std::string> arguments) {
  host.host.arguments = std::move(arguments);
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
// The header holds H, CR, LF and ello, which the listing gives as the remark Hello. The count
// record S5 matches the one data record.
const std::string SRecords =
    "S00A0000480D0A656C6C6FEA\r"
    "S10601000233378C\n"
    "S5030001FB\r\n";

TEST(HexlistTest, WhereTheReadsEndChangesNothing) {
  FakeHost whole;
  whole.files = {{"a.hex", {Mixed}}, {"b.s19", {SRecords}}};
  // The second record runs past FFFF under an extended address.
  ASSERT_EQ(List(whole, {"a.hex"}), 1);
  EXPECT_EQ(whole.error,
            "a.hex:4: error: the data runs from FFFE to 10000, past FFFF: a 16-bit "
            "listing cannot hold it\n");
  // Takes out the 17 characters of the extended address record. Without it the same data may wrap:
  // 01 goes to FFFE, 02 to FFFF and 03 to 0000.
  whole.files["a.hex"].content.replace(0, 17, "");
  whole.error.clear();
  whole.output.clear();
  ASSERT_EQ(List(whole, {"a.hex", "b.s19"}), 0) << whole.error;
  // The start address 0100 comes from the end record of a.hex, yet its line follows the data of
  // b.s19, since Finish writes it last.
  EXPECT_EQ(whole.output,
            ":0030\r\n02\r\n33\r\n7A\r\n:FFFE\r\n01\r\n02\r\n03\r\n; Hello\r\n:0100\r\n02\r\n33\r\n"
            "37\r\n$0100\r\n");
  // Pieces of one byte part every CR from its LF; from 54 on, b.s19 fits in one piece.
  for (std::size_t piece = 1; piece <= 160; ++piece) {
    FakeHost pieces;
    pieces.files = whole.files;
    for (auto& [name, file] : pieces.files) file.piece = piece;
    EXPECT_EQ(List(pieces, {"a.hex", "b.s19"}), 0) << "pieces of " << piece;
    EXPECT_EQ(pieces.output, whole.output) << "pieces of " << piece;
    EXPECT_EQ(pieces.error, "") << "pieces of " << piece;
  }
}

TEST(HexlistTest, ALineLongerThanAnyRecordIsAFaultInAnyPieces) {
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, SIZE_MAX}) {
    FakeHost host;
    // The colon and 1023 zeros fill the 1024 characters exactly. The blank after them could be
    // dropped, but the x cannot.
    host.files["a.hex"] = {":00000001FF\r\n:" + std::string(1023, '0') + " x\r\n", piece};
    EXPECT_EQ(List(host, {"a.hex"}), 1);
    EXPECT_EQ(host.error,
              "a.hex:2: error: the line is longer than any record (over 1024 characters)\n");
  }
}

TEST(HexlistTest, AFailedReadLeavesNoneOfItsFilesListing) {
  FakeHost host;
  host.files["a.hex"] = {":0300300002337A1E\r\n:00000001FF\r\n", SIZE_MAX, 19};
  EXPECT_EQ(List(host, {"a.hex"}), 2);
  EXPECT_EQ(host.output, "");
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
  CountingHost host;
  host.host.files["big.hex"] = {big + ":00000001FF\r\n", 4096, {}, FakeFile::FailureCode, true};
  EXPECT_EQ(List(host, {"big.hex"}), 0);
  EXPECT_EQ(host.host.output.size(), 8192 * (7 + 32 * 4));
  EXPECT_LE(*std::ranges::max_element(host.writes), std::size_t{1} << 16);
  EXPECT_LE(host.writes.size(), 8192 * 32 * 4 / (std::size_t{1} << 16) + 2);

  CountingHost failing;
  failing.host.files = host.host.files;
  failing.host.outputFailure = 28;
  EXPECT_EQ(List(failing, {"big.hex", "big.hex"}), 2);
  EXPECT_EQ(failing.host.error, "hexlist: standard output: error 28\n");
  // The file is checked whole, then read again for its listing: the failed write ends that.
  EXPECT_LT(failing.reads, host.reads / 2 + host.reads / 10);
  EXPECT_EQ(failing.host.opened.size(), 1U);
  // A binary as well: 64K bytes, checked whole, then read again for its listing.
  host.host.files["big.bin"] = {
      std::string(0x10000, '\x3e'), 4096, {}, FakeFile::FailureCode, true};
  host.reads = 0;
  EXPECT_EQ(List(host, {"--binary", "0", "big.bin"}), 0);
  failing.host.files = host.host.files;
  failing.host.error.clear();
  failing.reads = 0;
  EXPECT_EQ(List(failing, {"--binary", "0", "big.bin"}), 2);
  EXPECT_EQ(failing.host.error, "hexlist: standard output: error 28\n");
  // The check reads it whole; the listing stops at its first write, a quarter of the way.
  EXPECT_LT(failing.reads, host.reads * 3 / 4);
  // The first file's listing goes out before the next file is checked: its failure ends the
  // run there. And for the help.
  failing.host.files["good.hex"] = {":0100000000FF\r\n:00000001FF\r\n"};
  failing.host.files["bad.hex"] = {":0100000000FF\r\n:0100000000FE\r\n"};
  failing.host.error.clear();
  failing.reads = 0;
  EXPECT_EQ(List(failing, {"good.hex", "bad.hex"}), 2);
  EXPECT_EQ(failing.host.error, "hexlist: standard output: error 28\n");
  EXPECT_LE(failing.reads, 3U);
  for (const std::string option : {"--help", "--version"}) {
    failing.host.error.clear();
    EXPECT_EQ(List(failing, {option}), 2);
    EXPECT_EQ(failing.host.error, "hexlist: standard output: error 28\n") << option;
  }
}

TEST(HexlistTest, AFaultLeavesNoneOfItsFilesListing) {
  // More listing than the buffer holds before the fault, which a file read once would have
  // written by then; a regular file read twice and a pipe held in memory alike.
  std::string data;
  for (int record = 0; record < 1024; ++record)
    data += ":20000000" + std::string(64, '0') + "E0\r\n";
  for (const bool rewinds : {true, false}) {
    for (const std::size_t piece : {std::size_t{7}, SIZE_MAX}) {
      FakeHost host;
      host.files["a.hex"] = {":01003000418E\r\n:00000001FF\r\n", piece, {}, 5, rewinds};
      host.files["b.hex"] = {data + ":0100000000FE\r\n", piece, {}, 5, rewinds};
      host.files["c.hex"] = {data + ":00000001FF\r\n", piece, {}, 5, rewinds};
      EXPECT_EQ(List(host, {"a.hex", "b.hex", "c.hex"}), 1);
      EXPECT_EQ(host.output, ":0030\r\n41\r\n") << rewinds << " " << piece;
      EXPECT_EQ(host.error,
                "b.hex:1025: error: wrong checksum: the record has FE, its bytes give "
                "FF\n");
      EXPECT_EQ(host.opened, (std::vector<std::string>{"a.hex", "b.hex"}));
      host.output.clear();
      EXPECT_EQ(List(host, {"a.hex", "c.hex"}), 0);
      EXPECT_EQ(host.output.size(), 11 + 1024 * (7 + 32 * 4) + 7) << rewinds << " " << piece;
    }
  }
}

}  // namespace
}  // namespace hexconv::hexlist
