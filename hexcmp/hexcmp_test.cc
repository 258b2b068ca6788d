// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hexcmp/hexcmp.h"
#include "hexcmp/image.h"
#include "tests/support/fake_host.h"

namespace hexconv::hexcmp {
namespace {

/// An Intel HEX record of `type` at `address` with `data`, its checksum computed here.
std::string Ihex(int type, std::uint16_t address, const std::vector<std::uint8_t>& data = {}) {
  // The order is that of the record itself: length, address high byte, address low byte, type,
  // data. The length is cut to one byte, so `data` may hold 255 bytes at most.
  std::vector<std::uint8_t> raw = {
      static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8U),
      static_cast<std::uint8_t>(address & 0xFFU), static_cast<std::uint8_t>(type)};
  raw.insert(raw.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (const std::uint8_t byte : raw) sum += byte;
  // The checksum brings the sum of all the record's bytes to 0 modulo 256. For Ihex(1, 0xE000) the
  // bytes 00 E0 00 01 add up to E1, so it is 1F and the record reads :00E000011F.
  raw.push_back(static_cast<std::uint8_t>(-sum & 0xFFU));
  std::string line = ":";
  for (const std::uint8_t byte : raw) {
    constexpr char Digits[] = "0123456789ABCDEF";
    line += Digits[byte >> 4U];
    line += Digits[byte & 0xFU];
  }
  // The record ends in exactly two characters, CR LF; the line-end cases below cut them off by
  // that length.
  return line + "\r\n";
}

struct Outcome {
  int status;
  std::string output;
  std::string error;
};

// Runs the whole program on a fresh FakeHost, so no state passes from one call to the next.
// `files` is what the host can open; `arguments` alone decides which are read and in what order.
// `piece` is handed on with each file's content to vary how the reads are cut up.
Outcome Compare(const std::map<std::string, std::string>& files, std::vector<std::string> arguments,
                std::size_t piece = SIZE_MAX) {
  FakeHost host;
  for (const auto& [name, content] : files) host.files[name] = {content, piece};
  host.arguments = std::move(arguments);
  const int status = RunHexcmp(host);
  return {status, host.output, host.error};
}

// The monitor's bytes at E000: a hex file with a gap and a start address, the same as a
// listing, and a dump of the whole 16 bytes from E000 that has one flipped bit.
const std::string Hex = Ihex(0, 0xE000, {0x31, 0x00, 0x80, 0x3E}) +
                        Ihex(0, 0xE008, {0xC3, 0x00, 0xE0}) + Ihex(1, 0xE000);
// Ten lines, with the same seven bytes and start address as Hex: a colon line sets the address,
// and the dollar line gives the start.
const std::string Listing = ":E000\r\n31\r\n00\r\n80\r\n3E\r\n:E008\r\nC3\r\n00\r\nE0\r\n$E000\r\n";
// Twelve bytes, E000 to E00B once loaded at E000. The length is given because the literal holds
// NULs, and a string built without it would end at the second byte. The flipped bit is at E003, 3C
// for 3E.
const std::string Dump = std::string("\x31\x00\x80\x3C\xFF\xFF\xFF\xFF\xC3\x00\xE0\xFF", 12);

TEST(HexcmpTest, OneFileIsSummedUpWithItsGapsAsTheFill) {
  // The sum by hand: 31 00 80 3E give EF, the four FF of the gap bring it to 4EB, and C3 00 E0 to
  // 68E, printed as 068E.
  const Outcome hex = Compare({{"m.hex", Hex}}, {"m.hex"});
  EXPECT_EQ(hex.status, 0);
  EXPECT_EQ(hex.error, "");
  // sum16 of 31 00 80 3E FF FF FF FF C3 00 E0, and their CRC-32.
  EXPECT_EQ(hex.output,
            "m.hex: Intel HEX, 3 records, start E000\n"
            "E000-E003: 4 bytes\n"
            "E004-E007: gap of 4 bytes\n"
            "E008-E00A: 3 bytes\n"
            "7 bytes in 2 runs, from E000 to E00A\n"
            "sum16 E000-E00A fill FF: 068E\n"
            "crc32 E000-E00A fill FF: 25018ED0\n");
  // The listing means the same; another fill, sum and range change the sums' lines alone.
  const Outcome listing = Compare(
      {{"m.lst", Listing}}, {"--fill", "0", "--sum", "sum8,xor8", "--range", "E000-E00B", "m.lst"});
  // With a fill of 00 the gap and E00B add nothing: the seven bytes add up to 292, of which sum8
  // keeps 92, and their xor is AC. The range reaches one address past the data, which shows in the
  // sums' lines only.
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.output,
            "m.lst: listing, 10 lines, start E000\n"
            "E000-E003: 4 bytes\n"
            "E004-E007: gap of 4 bytes\n"
            "E008-E00A: 3 bytes\n"
            "7 bytes in 2 runs, from E000 to E00A\n"
            "sum8 E000-E00B fill 00: 92\n"
            "xor8 E000-E00B fill 00: AC\n");
}

TEST(HexcmpTest, AFileWithoutDataHasNoSumsUnlessARangeIsGiven) {
  // An empty file has no line that could be a record, so it is taken as a listing rather than
  // refused.
  const Outcome empty = Compare({{"e.lst", ""}}, {"e.lst"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output, "e.lst: listing, 0 lines\nno data\n");
  const Outcome ranged =
      Compare({{"e.hex", Ihex(1, 0)}}, {"--range", "0-3", "--sum", "sum8", "e.hex"});
  // The end record's address is 0 here, and the summary names no start, unlike E000 in Hex.
  EXPECT_EQ(ranged.status, 0);
  // Four bytes of the fill, FF.
  EXPECT_EQ(ranged.output, "e.hex: Intel HEX, 1 record\nno data\nsum8 0000-0003 fill FF: FC\n");
}

TEST(HexcmpTest, TwoFilesGiveTheRunsThatDifferAndThoseThatOneHasAlone) {
  const Outcome plain =
      Compare({{"m.hex", Hex}, {"chip.bin", Dump}}, {"m.hex", "--binary", "E000", "chip.bin"});
  // Seven addresses are in both files, and 3E against 3C is the one difference, bit 1 gone from 1
  // to 0. The dump's other five bytes, E004 to E007 and E00B, form two runs of their own; they are
  // counted apart and not as differing.
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.output,
            "E003: 3E 3C, xor 02, bits 1->0 02, 0->1 00\n"
            "E004-E007: 4 bytes only in chip.bin\n"
            "E00B: 1 byte only in chip.bin\n"
            "7 compared, 1 differ in 1 runs, 0 only in m.hex, 5 only in chip.bin; bits 1->0 1, "
            "0->1 0\n");
  // With the fill, the chip's FF are what the file leaves out; the range leaves out E003.
  EXPECT_EQ(Compare({{"m.hex", Hex}, {"chip.bin", Dump}},
                    {"--fill", "FF", "m.hex", "--binary", "E000", "chip.bin"})
                .output,
            "E003: 3E 3C, xor 02, bits 1->0 02, 0->1 00\n"
            "12 compared, 1 differ in 1 runs, 0 only in m.hex, 0 only in chip.bin; bits 1->0 1, "
            "0->1 0\n");
  const Outcome window =
      Compare({{"m.hex", Hex}, {"chip.bin", Dump}},
              {"--fill", "FF", "--range", "E004-E00B", "m.hex", "--binary", "E000", "chip.bin"});
  // All eight addresses agree: five hold FF in the dump and take the fill in the hex file, three
  // hold the same data. E003, the one real difference, is outside the window, so the status is 0.
  EXPECT_EQ(window.status, 0);
  EXPECT_EQ(window.output,
            "8 compared, 0 differ in 0 runs, 0 only in m.hex, 0 only in chip.bin; bits 1->0 0, "
            "0->1 0\n");
  // The list for scripts: every address, "--" for a byte that is absent; every file after
  // --binary is a raw image, the listing too.
  const Outcome raw = Compare({{"m.lst", Listing}, {"chip.bin", Dump}},
                              {"--list", "--binary", "E000", "chip.bin", "m.lst"});
  // Both names come after --binary, so the listing's own characters are its data: its first two,
  // ":" and "E", are 3A and 45. The chip is named first and so has the first column.
  EXPECT_EQ(raw.status, 1);
  // A list line with a four-digit address is 11 characters long, so 22 characters are its first
  // two lines.
  EXPECT_EQ(raw.output.substr(0, 22), "E000 31 3A\nE001 00 45\n");
  const Outcome listed = Compare({{"m.lst", Listing}, {"chip.bin", Dump}},
                                 {"--list", "m.lst", "--binary", "E000", "chip.bin"});
  EXPECT_EQ(listed.output,
            "E003 3E 3C\nE004 -- FF\nE005 -- FF\nE006 -- FF\nE007 -- FF\nE00B -- FF\n");
  // Equal data is enough for status 0; that one file is a listing and the other Intel HEX does not
  // count as a difference.
  EXPECT_EQ(Compare({{"m.lst", Listing}, {"m.hex", Hex}}, {"-s", "m.lst", "m.hex"}).status, 0);
  EXPECT_EQ(
      Compare({{"m.hex", Hex}, {"chip.bin", Dump}}, {"-s", "m.hex", "--binary", "E000", "chip.bin"})
          .output,
      "");
}

TEST(HexcmpTest, ARunGivesEveryBitThatFlippedInItEachWay) {
  // Bit 0 down in the first byte, bit 1 down and bit 7 up in the second, bit 7 up in the third.
  const Outcome run = Compare(
      {{"a", std::string("\x01\x02\x00\x55", 4)}, {"b", std::string("\x00\x80\x80\x55", 4)}},
      {"--binary", "0", "a", "b"});
  // The run's line joins the flips of its bytes into one mask each way, while the total counts
  // single bits. Bit 7 rises in two bytes: that is one 80 in the mask, but 2 in the count.
  // Downwards, 01 and 02 join to 03 and count 2.
  EXPECT_EQ(run.output,
            "0000-0002: 3 bytes differ, bits 1->0 03, 0->1 80\n"
            "4 compared, 3 differ in 1 runs, 0 only in a, 0 only in b; bits 1->0 2, 0->1 2\n");
}

TEST(HexcmpTest, TheRunsOfEachKindPastTheTenthAreCountedUnlessAllAreAsked) {
  // Twelve runs that differ (every other byte) and one only in the second file.
  std::string a(24, '\0');
  std::string b(26, '\0');
  // The step of 2 leaves an equal byte between any two that differ; neighbours would join into one
  // run and the limit of ten would not be reached.
  for (std::size_t i = 0; i < 24; i += 2) b[i] = '\x80';
  const Outcome some = Compare({{"a", a}, {"b", b}}, {"--binary", "0", "a", "b"});
  // Runs that differ start at 0000, 0002 and so on to 0016, so the tenth is at 0012 and two are
  // left out. The run only in b is the first of its kind and is still shown, as each kind has its
  // own limit. The last line counts all twelve.
  EXPECT_EQ(some.status, 1);
  EXPECT_NE(some.output.find("0012: 00 80, xor 80, bits 1->0 00, 0->1 80\n"
                             "0018-0019: 2 bytes only in b\n"
                             "... and 2 more runs that differ (--all shows them)\n"
                             "24 compared, 12 differ in 12 runs, 0 only in a, 2 only in b; "
                             "bits 1->0 0, 0->1 12\n"),
            std::string::npos)
      << some.output;
  // 0014 is the eleventh run, the first that must be held back.
  EXPECT_EQ(some.output.find("0014:"), std::string::npos);
  const Outcome all = Compare({{"a", a}, {"b", b}}, {"--all", "--binary", "0", "a", "b"});
  // 0016 is the twelfth and last run; with --all it is printed, and the line that counts the rest
  // goes away.
  EXPECT_NE(all.output.find("0016: 00 80"), std::string::npos);
  EXPECT_EQ(all.output.find("more"), std::string::npos);
}

TEST(HexcmpTest, ManyReadsGiveEachUnstableAddressAndItsMajorityOrATie) {
  const std::string base = "\x10\x20\x30\x40";
  std::string weak = base;
  weak[1] = '\x28';
  std::string other = base;
  other[2] = '\x31';
  // The map sorts the reads by name, but the columns of the report follow the arguments.
  const std::map<std::string, std::string> reads = {
      {"r1", base}, {"r2", weak}, {"r3", base}, {"r4", other}, {"r5", base.substr(0, 3)}};
  const Outcome five = Compare(reads, {"--binary", "F000", "r1", "r2", "r3", "r4", "r5"});
  // One read in five is off at F001 and at F002. At F003 the four files that have the byte agree,
  // yet the address is listed because r5 ends before it. The three addresses are neighbours, hence
  // one run.
  EXPECT_EQ(five.status, 1);
  EXPECT_EQ(five.output,
            "F001 20 28 20 20 20 majority 20\n"
            "F002 30 30 30 31 30 majority 30\n"
            "F003 40 40 40 40 -- majority 40\n"
            "4 compared, 3 unstable in 1 run, 0 with no majority\n");
  // Two against two: a tie; a file that lacks the address is not counted, one named twice is
  // read twice.
  const Outcome tie = Compare(reads, {"--list", "--binary", "F000", "r1", "r2", "r5", "r2"});
  // r2 given twice has two votes, which makes F001 two against two. With --list the closing line
  // of totals is left out.
  EXPECT_EQ(tie.status, 1);
  EXPECT_EQ(tie.output, "F001 20 28 20 28 majority tie\nF003 40 40 -- 40 majority 40\n");
  // With a fill, an absent byte votes like any other: r3 holds only F000, so it counts as 20 after
  // that. At F001 this settles 20 against 28, and at F002 it is outvoted by two 30.
  const Outcome three = Compare({{"r1", base}, {"r2", weak}, {"r3", base.substr(0, 1)}},
                                {"--fill", "20", "--binary", "F000", "r1", "r2", "r3"});
  EXPECT_EQ(three.output,
            "F001 20 28 20 majority 20\n"
            "F002 30 30 20 majority 30\n"
            "F003 40 40 20 majority 40\n"
            "4 compared, 3 unstable in 1 run, 0 with no majority\n");
  // The same three reads without the fill: r3 has no vote past F000, so F001 is one against one
  // and becomes the tie that the last line counts, while two equal votes are still a majority at
  // F002 and F003.
  const Outcome split =
      Compare({{"r1", base}, {"r2", weak}, {"r3", "\x10"}}, {"--binary", "F000", "r1", "r2", "r3"});
  EXPECT_EQ(split.output,
            "F001 20 28 -- majority tie\n"
            "F002 30 30 -- majority 30\n"
            "F003 40 40 -- majority 40\n"
            "4 compared, 3 unstable in 1 run, 1 with no majority\n");
}

TEST(HexcmpTest, ThirtyTwoBitAddressesOfBothFormatsMeanTheSame) {
  // 00 01 02 03 at 0001FFFE, under an 04 record in Intel HEX and in an S3 record.
  const std::string wide = Ihex(4, 0, {0x00, 0x01}) + Ihex(0, 0xFFFE, {0, 1, 2, 3}) + Ihex(1, 0);
  // In the S3 record, 09 counts four address bytes, four data bytes and the checksum. The bytes
  // from 09 to 03 add up to 20D, and the checksum is the complement of the low byte 0D, F2.
  const std::string s3 = "S3090001FFFE00010203F2\r\nS70500000000FA\r\n";
  const Outcome same = Compare({{"a.hex", wide}, {"a.s37", s3}}, {"a.hex", "a.s37"});
  EXPECT_EQ(same.status, 0) << same.error;
  EXPECT_EQ(same.output,
            "4 compared, 0 differ in 0 runs, 0 only in a.hex, 0 only in a.s37; bits 1->0 0, "
            "0->1 0\n");
  // The first 60 characters end inside the line of totals, which is enough to show that addresses
  // get eight digits and that an end record with address 0 gives no start.
  EXPECT_EQ(Compare({{"a.hex", wide}}, {"a.hex"}).output.substr(0, 60),
            "a.hex: Intel HEX, 3 records\n0001FFFE-00020001: 4 bytes\n4 byt");
  const std::string s3Summary =
      "a.s37: S-records, 2 records, start 00000000\n0001FFFE-00020001: 4 bytes\n";
  // The S7 record does give a start, even though it is zero. Only the first lines are compared, so
  // the sums after them are left open.
  EXPECT_EQ(Compare({{"a.s37", s3}}, {"a.s37"}).output.substr(0, s3Summary.size()), s3Summary);
  // 16-bit data runs on from FFFF to 0000, as the converters write it.
  const Outcome wraps =
      Compare({{"w.hex", Ihex(0, 0xFFFF, {1, 2}) + Ihex(1, 0)}, {"w.bin", "\x02"}},
              {"w.hex", "--binary", "0", "w.bin"});
  EXPECT_EQ(wraps.output,
            "FFFF: 1 byte only in w.hex\n1 compared, 0 differ in 0 runs, 1 only in w.hex, 0 only "
            "in w.bin; bits 1->0 0, 0->1 0\n");
}

TEST(HexcmpTest, AHexFileMayEndItsLinesAndItselfAsAnyTextFileDoes) {
  const std::string a = Ihex(0, 0xE000, {0x31, 0x00, 0x80, 0x3E});
  const std::string b = Ihex(0, 0xE008, {0xC3, 0x00, 0xE0});
  const std::string end = Ihex(1, 0xE000);
  /// A record without its CR LF.
  const auto bare = [](const std::string& record) { return record.substr(0, record.size() - 2); };
  // Every text holds the same three records as Hex and differs only in line ends, blanks and what
  // follows the last record. The 1500 blanks go past the limit of 1024 characters to a line, so
  // they show that blanks at a line's end are not held against it.
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"LF alone", bare(a) + "\n" + bare(b) + "\n" + bare(end) + "\n"},
      {"CR alone", bare(a) + "\r" + bare(b) + "\r" + bare(end) + "\r"},
      {"empty lines first and between", "\r\n\n" + a + "\r\n" + b + "\n\n" + end},
      {"blanks and tabs ending lines", bare(a) + " \t\r\n" + bare(b) + "\t\n" + end + " \t "},
      {"blanks past the longest record", bare(a) + std::string(1500, ' ') + "\r\n" + b + end},
      {"no line end at the end", a + b + bare(end)},
      {"a Ctrl-Z and its padding", a + b + end + "\x1a\x1a" + std::string(3, '\0') + "\r\n \t"},
      {"a Ctrl-Z that ends the last line", a + b + bare(end) + "\x1a"},
  };
  // The summary of Hex serves as the measure. It includes the number of records, so an empty line
  // counted as one would show as a difference.
  const std::string plain = Compare({{"m.hex", Hex}}, {"m.hex"}).output;
  for (const auto& c : cases) {
    const Outcome outcome = Compare({{"m.hex", c.text}}, {"m.hex"});
    EXPECT_EQ(outcome.status, 0) << c.why;
    EXPECT_EQ(outcome.error, "") << c.why;
    EXPECT_EQ(outcome.output, plain) << c.why;
  }
}

TEST(HexcmpTest, AStoredChecksumIsCheckedInEachFile) {
  // 31 00 80 3E at E000, then its CRC-32 low byte first (9331C538), then its sum16 high first.
  const std::string good("\x31\x00\x80\x3E\x38\xC5\x31\x93\x00\xEF", 10);
  std::string bad = good;
  // One data byte goes up by one while the stored values stay, so the sum over E000 to E003
  // becomes F0 against the stored EF.
  bad[1] = '\x01';
  const std::map<std::string, std::string> files = {{"good.bin", good}, {"bad.bin", bad}};
  // Two sums by hand, for good.bin. Without a range, sum16 leaves out its own two stored bytes: EF
  // for the data and 1C1 for the CRC's bytes give 02B0. The balanced sum8 leaves nothing out: the
  // ten bytes add up to 39F, and E00A, which the file lacks, counts as the fill FF, so 49E gives
  // 9E and not the wanted 00.
  const struct {
    const char* check;
    int status;  ///< Of good.bin alone.
    std::string lines;
  } cases[] = {
      {"crc32@E004,le,E000-E003", 0,
       "good.bin: crc32 E000-E003 at E004: stored 9331C538, computed 9331C538: ok\n"
       "bad.bin: crc32 E000-E003 at E004: stored 9331C538, computed 92F3AF0F: wrong\n"},
      // Without a range, the file's other bytes: here the CRC's are in the sum.
      {"sum16@E008,be", 1,
       "good.bin: sum16 E000-E009 at E008: stored 00EF, computed 02B0: wrong\n"
       "bad.bin: sum16 E000-E009 at E008: stored 00EF, computed 02B1: wrong\n"},
      {"sum16@E008,be,E000-E003", 0,
       "good.bin: sum16 E000-E003 at E008: stored 00EF, computed 00EF: ok\n"
       "bad.bin: sum16 E000-E003 at E008: stored 00EF, computed 00F0: wrong\n"},
      // Balanced: the range, its byte in, gives the value.
      {"xor8@E000,to=31,E000-E000", 0,
       "good.bin: xor8 E000 at E000: to 31, computed 31: ok\n"
       "bad.bin: xor8 E000 at E000: to 31, computed 31: ok\n"},
      {"sum8@E00A,to=00,E000-E00A", 1,
       "good.bin: sum8 E000-E00A at E00A: to 00, computed 9E: wrong\n"
       "bad.bin: sum8 E000-E00A at E00A: to 00, computed 9F: wrong\n"},
      // A value that the file does not hold, and a word sum over an odd number of bytes.
      {"crc16-xmodem@E00A,be,E000-E003", 1,
       "good.bin: crc16-xmodem E000-E003 at E00A: stored none (not in the file), computed "
       "9658: wrong\n"
       "bad.bin: crc16-xmodem E000-E003 at E00A: stored none (not in the file), computed "
       "A168: wrong\n"},
      {"wsum16-le@E004,le,E000-E002", 1,
       "good.bin: wsum16-le E000-E002 at E004: stored C538, computed none (an odd number of "
       "bytes): wrong\n"
       "bad.bin: wsum16-le E000-E002 at E004: stored C538, computed none (an odd number of "
       "bytes): wrong\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome =
        Compare(files, {"--check", c.check, "-s", "--binary", "E000", "good.bin", "bad.bin"});
    // The status is 1 in each case, even where both checks are ok, because the two files differ at
    // E001.
    EXPECT_EQ(outcome.status, 1) << c.check;
    // The status of the good file alone, and of both, which differ.
    EXPECT_EQ(Compare(files, {"--check", c.check, "--binary", "E000", "good.bin"}).status, c.status)
        << c.check;
    const Outcome both =
        Compare(files, {"--check", c.check, "--binary", "E000", "good.bin", "bad.bin"});
    // The check lines follow the comparison's own report, so they are searched for; the newline in
    // front makes sure that they begin a line. Both files' lines for one check stand together, in
    // the order of the arguments.
    EXPECT_NE(both.output.find("\n" + c.lines), std::string::npos) << c.check << "\n"
                                                                   << both.output;
  }
  // The same text as romimage's --checksum, with its errors; the addresses may be wide.
  EXPECT_EQ(Compare(files, {"--check", "crc32@E004", "good.bin"}).error.substr(0, 80),
            "hexcmp: invalid --check 'crc32@E004': crc32's value has 4 bytes: give be (high b");
  // The whole file is the two stored bytes, given with their length because both are NUL. Only the
  // end of the output is compared, as a summary of the one file comes first.
  EXPECT_TRUE(Compare({{"w.bin", std::string("\x00\x00", 2)}},
                      {"--check", "sum16@12345678,be", "--binary", "12345678", "w.bin"})
                  .output.ends_with(
                      "\nw.bin: sum16 12345678-12345679 at 12345678: stored 0000, computed 0000: "
                      "ok\n"));
}

TEST(HexcmpTest, EveryErrorIsSaidWithStatusTwo) {
  const struct {
    const char* why;
    std::map<std::string, std::string> files;
    std::vector<std::string> arguments;
    // The start that standard error must have, not always all of it: the md5 case stops before the
    // catalogue's own wording.
    std::string error;
  } cases[] = {
      {"a wrong checksum, by line",
       {{"a.hex", Ihex(0, 0, {1}) + ":0100000002FC\r\n"}},
       {"a.hex"},
       "a.hex:2: error: wrong checksum: the record has FC, its bytes give FD\n"},
      {"no end record",
       {{"a.hex", Ihex(0, 0, {1})}},
       {"a.hex"},
       "a.hex:1: error: the file ends without an end record (01): it may be cut short\n"},
      {"text after a Ctrl-Z",
       {{"a.hex", Ihex(1, 0) + "\x1a x"}},
       {"a.hex"},
       "a.hex:2: error: text after the Ctrl-Z that ends the file\n"},
      {"a line longer than any record",
       {{"a.hex", Ihex(0, 0, {1}) + ":" + std::string(1100, '0') + "\r\n" + Ihex(1, 0)}},
       {"a.hex"},
       "a.hex:2: error: the line is longer than any record (over 1024 characters)\n"},
      {"text after a Ctrl-Z on a later line",
       {{"a.hex", Ihex(1, 0) + "\x1a\r\n\r\nx"}},
       {"a.hex"},
       "a.hex:2: error: text after the Ctrl-Z that ends the file\n"},
      {"wide data past FFFFFFFF",
       {{"a.hex", Ihex(4, 0, {0xFF, 0xFF}) + Ihex(0, 0xFFFF, {1, 2}) + Ihex(1, 0)}},
       {"a.hex"},
       "a.hex:2: error: the data runs from FFFFFFFF to 100000000, past FFFFFFFF\n"},
      {"a line of NUL padding with no Ctrl-Z before it",
       {{"a.hex", Ihex(0, 0, {1}) + std::string(3, '\0') + "\r\n" + Ihex(1, 0)}},
       {"a.hex"},
       "a.hex:2: error: the line is NUL padding, with no Ctrl-Z before it to end the file's "
       "text\n"},
      // Records behind a byte order mark are a hex file, not a listing that gives no data.
      {"a UTF-8 byte order mark",
       {{"a.hex", "\xEF\xBB\xBF" + Hex}},
       {"a.hex"},
       "a.hex:1: error: the file starts with a UTF-8 byte order mark; save it without one\n"},
      {"a binary past FFFFFFFF",
       {{"a.bin", "abc"}},
       {"--binary", "FFFFFFFE", "a.bin"},
       "a.bin: error: the file's byte 3 would go past FFFFFFFF\n"},
      {"a missing file, after one read",
       {{"a.hex", Hex}},
       {"a.hex", "b.hex"},
       "hexcmp: b.hex: error 2\n"},
      {"a sum that the catalogue lacks",
       {{"a.hex", Hex}},
       {"--sum", "sum16,md5", "a.hex"},
       "hexcmp: invalid --sum 'sum16,md5': "},
      {"a range backwards",
       {},
       {"--range", "F000-E000"},
       "hexcmp: invalid --range 'F000-E000': give two addresses in hex, the first not above "
       "the second: E000-FFFF\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Compare(c.files, c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.why;
    EXPECT_EQ(outcome.error.substr(0, c.error.size()), c.error) << c.why;
    // Nothing may reach standard output, not even when an earlier file was read well, as in the
    // case of the missing second file.
    EXPECT_EQ(outcome.output, "") << c.why;
  }
}

TEST(HexcmpTest, AFileOfMoreThanSixtyFourMebibytesIsRefused) {
  // One byte over the limit. At address 0 the data stays far below FFFFFFFF, so it is the size
  // that is refused and not an address.
  const Outcome big = Compare({{"big.bin", std::string((std::size_t{64} << 20) + 1, '\0')}},
                              {"--binary", "0", "big.bin"});
  EXPECT_EQ(big.status, 2);
  // The fault concerns the file as a whole, so no line number follows its name.
  EXPECT_EQ(big.error,
            "big.bin: error: the file holds more than 64 MiB of data, more than any chip hexcmp "
            "compares\n");
}

TEST(HexcmpTest, AListLongerThanOneWriteComesOutWholeAndOnce) {
  // 30000 bytes that differ in every address: 330000 characters of list, many writes' worth.
  const Outcome outcome =
      Compare({{"a.bin", std::string(30000, 'a')}, {"b.bin", std::string(30000, 'b')}},
              {"--list", "--binary", "0", "a.bin", "b.bin"});
  EXPECT_EQ(outcome.status, 1);
  // An exact size shows both that the tail came out and that no text was sent twice. It is an
  // ASSERT because the substr calls below would throw on output that is too short.
  ASSERT_EQ(outcome.output.size(), std::size_t{30000} * 11);
  EXPECT_EQ(outcome.output.substr(0, 22), "0000 61 62\n0001 61 62\n");
  // The last of 30000 addresses from 0 is 29999, which is 752F.
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - 11), "752F 61 62\n");
}

TEST(HexcmpTest, WhereTheReadsEndChangesNothing) {
  const std::map<std::string, std::string> files = {
      {"m.hex", Hex}, {"m.lst", Listing}, {"chip.bin", Dump}};
  const std::vector<std::string> arguments = {"m.hex", "m.lst", "--binary", "E000", "chip.bin"};
  const Outcome whole = Compare(files, arguments);
  // Pieces of one byte part every CR from its LF and every record from its mark, so neither the
  // telling of the kind nor the parsers may count on a whole line in one read.
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
    const Outcome pieces = Compare(files, arguments, piece);
    EXPECT_EQ(pieces.output, whole.output) << piece;
    EXPECT_EQ(pieces.status, whole.status) << piece;
  }
}

TEST(HexcmpTest, AFailedReadOrWriteIsSaid) {
  FakeHost reading;
  // The first number is the piece size, not the error: the loop below uses pieces of 1000 and gets
  // the same error 5.
  reading.files["a.hex"] = {Hex, 5, 20};
  reading.arguments = {"a.hex"};
  EXPECT_EQ(RunHexcmp(reading), 2);
  // A failed read is the tool's message, with "hexcmp:" in front, and not a fault of the file in
  // the form FILE:LINE.
  EXPECT_EQ(reading.error, "hexcmp: a.hex: error 5\n");
  // A read that fails past the start that the file's kind is told from, of each kind.
  std::string hex;
  std::string listing = ":0000\r\n";
  for (int i = 0; i < 400; ++i) {
    hex += Ihex(0, static_cast<std::uint16_t>(i * 16), std::vector<std::uint8_t>(16, 0x5A));
    listing += "5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A 5A\r\n";
  }
  hex += Ihex(1, 0);
  const struct {
    std::string content;
    std::vector<std::string> arguments;
  } late[] = {{hex, {"a"}}, {listing, {"a"}}, {std::string(20000, 'x'), {"--binary", "0", "a"}}};
  // The three contents take the three ways of reading: hex records, a listing and a raw image.
  // What was read before the failure must not be reported as if it were the file.
  for (const auto& c : late) {
    FakeHost host;
    host.files["a"] = {c.content, 1000, 10000};
    host.arguments = c.arguments;
    EXPECT_EQ(RunHexcmp(host), 2) << c.arguments.size();
    EXPECT_EQ(host.error, "hexcmp: a: error 5\n") << c.arguments.size();
    EXPECT_EQ(host.output, "") << c.arguments.size();
  }
  // The file itself is sound and its report is short, so the write fails in the last flush. The
  // status must then be 2, not the 0 that the comparison alone would give.
  FakeHost writing;
  writing.files["a.hex"] = {Hex};
  writing.arguments = {"a.hex"};
  writing.outputFailure = 28;
  EXPECT_EQ(RunHexcmp(writing), 2);
  EXPECT_EQ(writing.error, "hexcmp: standard output: error 28\n");
}

// The image's runs against a plain model of one byte per address.
TEST(HexcmpTest, TheImageJoinsRunsThatTouchAndKeepsTheLaterByte) {
  // Step by step: 10-11 and 20 stand apart, 12 extends the first run, 8-9 goes in front of it, and
  // 13-20 closes the space and replaces the 3 at 20 with a 7. That leaves 8 to 20 as one run.
  // FFFFFFFF is the highest address there is, and the empty put must add no run.
  const struct {
    std::uint32_t address;
    std::vector<std::uint8_t> bytes;
  } puts[] = {{10, {1, 2}},      {20, {3}}, {12, {4}}, {8, {5, 6}}, {13, {7, 7, 7, 7, 7, 7, 7, 7}},
              {0xFFFFFFFF, {9}}, {0, {}}};
  SparseImage image;
  std::map<std::uint32_t, std::uint8_t> model;
  for (const auto& put : puts) {
    image.Put(put.address, put.bytes);
    for (std::size_t i = 0; i < put.bytes.size(); ++i)
      model[put.address + static_cast<std::uint32_t>(i)] = put.bytes[i];
  }
  std::map<std::uint32_t, std::uint8_t> held;
  std::uint64_t previousEnd = 0;
  for (const auto& [first, bytes] : image.Runs()) {
    // The end is one past the last byte, so a run that starts exactly there touches the one
    // before; hence > and not >=. The first run has nothing before it and may start anywhere.
    EXPECT_TRUE(held.empty() || first > previousEnd) << "pieces that touch are one here";
    for (std::size_t i = 0; i < bytes.size(); ++i)
      held[first + static_cast<std::uint32_t>(i)] = bytes[i];
    // Added in 64 bits: the run at FFFFFFFF ends at 100000000, which would be 0 in 32 bits.
    previousEnd = first + std::uint64_t{bytes.size()};
  }
  EXPECT_EQ(held, model);
  EXPECT_EQ(image.Size(), model.size());
  // 8 to 20 and FFFFFFFF, 14 bytes in all.
  EXPECT_EQ(image.Runs().size(), 2U);
  EXPECT_EQ(image.Highest(), 0xFFFFFFFFU);
  // A large run appended goes on in pieces, which touch.
  SparseImage large;
  // Just over half a piece, so the second block already passes the end of the first piece and has
  // to be split between two. Four blocks are 2 * PieceSize + 4 bytes when PieceSize is even, which
  // takes two full pieces and a short third.
  const std::vector<std::uint8_t> block(SparseImage::PieceSize / 2 + 1, 0x5A);
  for (std::size_t i = 0; i < 4; ++i)
    large.Put(static_cast<std::uint32_t>(0x100 + i * block.size()), block);
  EXPECT_EQ(large.Size(), 4 * block.size());
  ASSERT_EQ(large.Runs().size(), 3U);
  // The first piece is filled to the brim before another is begun.
  EXPECT_EQ(large.Runs().begin()->second.size(), SparseImage::PieceSize);
  // The highest address comes from the last piece, 0x100 being where the first block starts.
  EXPECT_EQ(large.Highest(), 0x100 + 4 * block.size() - 1);
}

}  // namespace
}  // namespace hexconv::hexcmp
