// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "hexfile/hex_file_reader.h"
#include "romimage/checks.h"
#include "romimage/image.h"
#include "romimage/options.h"
#include "romimage/romimage.h"
#include "tests/support/fake_host.h"

namespace hexconv::romimage {
namespace {

// Checks the option parsers by direct calls, and the whole program by running RunRomimage on a
// FakeHost that holds the arguments and listings in memory. The run tests fill such a host, call
// RunRomimage once on it, then compare the exit status, the text on standard error, and the
// output, files or calls that the host recorded. The listings are built from short lines that this
// helper ends with CR LF, so line numbers in the expected errors count the strings passed in.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(RomimageOptions, NumberedNames) {
  EXPECT_EQ(NumberedName("rom.bin", 0, 2), "rom.0.bin");
  EXPECT_EQ(NumberedName("rom", 12, 13), "rom.12");
  EXPECT_EQ(NumberedName("a.b/rom", 1, 4), "a.b/rom.1");
  EXPECT_EQ(NumberedName("a.b\\rom", 1, 4), "a.b\\rom.1");
  EXPECT_EQ(NumberedName(".rom", 3, 8), ".rom.3");
  EXPECT_EQ(NumberedName("out/ic.tar.bin", 2, 4), "out/ic.tar.2.bin");
  // As many digits as the largest number has, so that the names sort in order.
  EXPECT_EQ(NumberedName("rom.bin", 7, 8), "rom.7.bin");
  EXPECT_EQ(NumberedName("rom.bin", 0, 10), "rom.0.bin");
  EXPECT_EQ(NumberedName("rom.bin", 0, 11), "rom.00.bin");
  EXPECT_EQ(NumberedName("rom.bin", 9, 16), "rom.09.bin");
  EXPECT_EQ(NumberedName("rom.bin", 15, 16), "rom.15.bin");
  EXPECT_EQ(NumberedName("rom", 5, 1024), "rom.0005");
  EXPECT_EQ(NumberedName("rom", 1000, 1024), "rom.1000");
}

/// What romimage's options make of `arguments`, and the reason they are wrong, if they are.
struct Parsed {
  CommandLine line;
  Options options;
  std::string error;
};

Parsed Parse(const std::vector<std::string>& arguments) {
  Parsed parsed{ReadCommandLine(OptionTable(), arguments, false), {}, {}};
  parsed.error = parsed.line.error;
  if (parsed.line.request == CommandLine::Request::Run) {
    parsed.error = TakeOptions(parsed.line, parsed.options);
  }
  return parsed;
}

TEST(RomimageOptions, CommandLine) {
  const Parsed parsed =
      Parse({"--base=0xE000", "--size", "8K", "--fill", "00", "--lanes=2", "--chip", "2K",
             "-oic.bin", "-v", "--crop", "--overlap=last", "a.lst", "--", "-b.lst"});
  ASSERT_EQ(parsed.error, "");
  const Options& options = parsed.options;
  EXPECT_EQ(options.base, 0xE000);
  EXPECT_EQ(options.size, 0x2000U);
  EXPECT_EQ(options.fill, 0);
  EXPECT_EQ(options.lanes, 2U);
  EXPECT_EQ(options.chip, 0x800U);
  EXPECT_EQ(options.output, "ic.bin");
  EXPECT_TRUE(options.verbose && options.crop && options.overlapLast);
  EXPECT_EQ(parsed.line.files, (std::vector<std::string>{"a.lst", "-b.lst"}));
  EXPECT_EQ(Parse({"--output", "x.bin", "--verbose", "-o-"}).options.output, "");
  // Flags given together, the last of them perhaps one with a value, as getopt takes them.
  const Parsed bundled = Parse({"-vo", "r.bin"});
  EXPECT_TRUE(bundled.options.verbose);
  EXPECT_EQ(bundled.options.output, "r.bin");
  EXPECT_EQ(Parse({"-vx"}).error, "invalid option -- 'x'");
  // An empty name, as an unset variable gives it, is no file and not standard output.
  for (const auto& empty : {std::vector<std::string>{"-o", ""}, {"-o", "-", "-o", ""}}) {
    EXPECT_EQ(Parse(empty).error, "invalid -o '': give a file's name, or - for standard output");
  }
  EXPECT_EQ(Parse({"--output="}).error,
            "invalid --output '': give a file's name, or - for standard output");
  // 1, 2 or 4 lanes, leading zeros taken as in every decimal number.
  EXPECT_EQ(Parse({"--lanes", "04", "-o", "r"}).options.lanes, 4U);
  for (const char* lanes : {"0", "3", "8", "0x2", "2K"}) {
    EXPECT_EQ(Parse({"--lanes", lanes}).error,
              "invalid --lanes '" + std::string(lanes) + "': give 1, 2 or 4");
  }
  // --binary as hexlist takes it: the last one given counts.
  EXPECT_EQ(Parse({"--binary", "0xE000", "--binary=100"}).options.binary, 0x100U);
  EXPECT_FALSE(Parse({"-o", "r"}).options.binary);
  EXPECT_EQ(Parse({"--binary", "E00G"}).error,
            "invalid --binary 'E00G': give an address in hex, such as E000 or 0xE000");
  EXPECT_EQ(Parse({"--overlap=first"}).error,
            "invalid --overlap 'first': give last, or error (the default)");
  // The window must lie within 0000 to FFFF, and lanes and chips must divide it evenly.
  EXPECT_EQ(Parse({"--base", "FFFF", "--size", "1"}).error, "");
  EXPECT_EQ(Parse({"--base", "FFFF", "--size", "2"}).error,
            "the image of 2 bytes from FFFF runs past FFFF");
  EXPECT_EQ(Parse({"--size", "6", "--lanes", "4"}).error,
            "an image of 6 bytes does not split evenly into 4 lanes");
  EXPECT_EQ(Parse({"--size", "8K", "--chip", "16K"}).error,
            "a lane of 8192 bytes does not cut evenly into chips of 16384");
}

/// What --checksum `texts` make of `image`, bytes from E000, worked in turn: the image, or
/// the first error.
std::string Worked(std::string image, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    std::string error;
    const std::optional<Check> check = ReadCheck(text, error);
    if (!check) return "wrong: " + error;
    std::vector<std::uint8_t> bytes(image.begin(), image.end());
    error = WorkCheck(*check, 0xE000, bytes);
    if (!error.empty()) return "image: " + error;
    image.assign(bytes.begin(), bytes.end());
  }
  return image;
}

// Each value is a published check value over "123456789" (the word sums' over "12345678"),
// so the rows hold the catalogue, the byte order, the range and the place of the bytes at
// ADDR to what every other tool gives; xx is the room for the value.
TEST(RomimageChecks, StoreAtTheFirstTheLastAndAMiddleAddress) {
  const struct {
    const char* image;
    const char* check;
    std::string wanted;
  } cases[] = {
      // The last bytes, with a range that ends just below them.
      {"123456789xxxx", "crc32@E009,le,E000-E008", "123456789\x26\x39\xF4\xCB"},
      {"123456789xxxx", "crc32@E009,be,E000-E008", "123456789\xCB\xF4\x39\x26"},
      {"123456789xx", "crc16-xmodem@E009,be,E000-E008", "123456789\x31\xC3"},
      {"123456789x", "sum8@E009", "123456789\xDD"},
      // The first bytes, with a range that starts just above them.
      {"xx123456789", "crc16-kermit@E000,le,E002-E00A",
       "\x89\x21"
       "123456789"},
      {"xxxx123456789", "crc32-mpeg-2@E000,be",
       "\x03\x76\xE6\xE7"
       "123456789"},
      // In the middle, the default range: the bytes before the value, then those after it.
      {"1234xx56789", "crc16-ibm-3740@E004,be",
       "1234\x29\xB1"
       "56789"},
      {"1234xx56789", "crc16-modbus@E004,le",
       "1234\x37\x4B"
       "56789"},
      {"1234xxx56789", "crc:24:864CFB:B704CE:0:0:000000@E004,be",
       "1234\x21\xCF\x02"
       "56789"},
      {"123456xx78", "wsum16-be@E006,be",
       "123456\xD0\xD4"
       "78"},
      {"12345678xx", "wsum16-le@E008,le,E000-E007", "12345678\xD0\xD4"},
      {"12345678xx", "sum16@E008,be", "12345678\x01\xA4"},
      // A range within the image, apart from the value, with bytes outside it left out.
      {"x123456789zz", "sum8-carry@E000,E001-E009",
       "\xDE"
       "123456789zz"},
      {"zz123456789xx", "fletcher16@E00B,be,E002-E00A", "zz123456789\x1E\xDE"},
  };
  for (const auto& row : cases) EXPECT_EQ(Worked(row.image, {row.check}), row.wanted) << row.check;
}

TEST(RomimageChecks, BalanceAtTheFirstTheLastAndAMiddleAddress) {
  const struct {
    std::string image;
    const char* check;
    std::string wanted;
  } cases[] = {
      {"123456789x", "sum8@E009,to=00", "123456789\x23"},
      {"123456789x", "sum8@E009,to=DD", std::string("123456789") + '\0'},
      {"x123456789", "xor8@E000,to=00",
       "\x31"
       "123456789"},
      // The carry of DE + 02 is none; of DE + 22 it is one, added back in.
      {"1234x56789", "sum8-carry@E004,to=E0",
       "1234\x02"
       "56789"},
      {"1234x56789", "sum8-carry@0xE004,to=0x01",
       "1234\x22"
       "56789"},
      // A range that the byte ends, or starts, with the bytes outside it left out.
      {"zz123456789x", "sum8@E00B,E002-E00B,to=00", "zz123456789\x23"},
      {"x123456789zz", "sum8@E000,E000-E009,to=00",
       "\x23"
       "123456789zz"},
      // The lower of the two bytes that give the same sum with the end-around carry.
      {std::string(1, 'x') + std::string(3, '\0'), "sum8-carry@E000,to=FF",
       "\xFF" + std::string(3, '\0')},
      {std::string(1, 'x') + std::string(3, '\0'), "sum8-carry@E000,to=00", std::string(4, '\0')},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Worked(row.image, {row.check}), row.wanted) << row.check;
  }
}

/// `value` in `digits` upper-case hex digits.
std::string Hex(std::uint32_t value, unsigned digits) {
  std::string text(digits, '0');
  for (unsigned i = digits; i-- > 0; value >>= 4) text[i] = "0123456789ABCDEF"[value & 0xFU];
  return text;
}

// The manual page's tables of checksums are the catalogue's rows, each with its check value,
// and a CRC's with its parameters.
TEST(RomimageChecks, TheManualPageListsTheCatalogue) {
  std::ifstream page(SOURCE_DIR "/man/romimage.1");
  std::string text;
  for (std::string line; std::getline(page, line);) text += line + "\n";
  ASSERT_FALSE(text.empty());
  for (const checksum::Algorithm& algorithm : checksum::Catalogue) {
    std::string name;
    for (const char c : algorithm.name) name += c == '-' ? std::string("\\-") : std::string(1, c);
    const std::string check = checksum::HexText({algorithm.check, algorithm.bytes});
    if (algorithm.kind == checksum::Kind::Crc) {
      const checksum::CrcParameters& crc = algorithm.crc;
      const unsigned digits = 2 * algorithm.bytes;
      const std::string row = "\n" + name + "|" + std::to_string(crc.width) + "|" +
                              Hex(crc.poly, digits) + "|" + Hex(crc.init, digits) + "|" +
                              (crc.refin ? "yes" : "no") + "|" + Hex(crc.xorout, digits) + "|" +
                              check + "\n";
      EXPECT_NE(text.find(row), std::string::npos) << row;
      EXPECT_EQ(crc.refin, crc.refout) << algorithm.name << ": the table has one column for both";
      continue;
    }
    const std::size_t start = text.find("\n" + name + "|");
    ASSERT_NE(start, std::string::npos) << algorithm.name;
    // A row whose text runs over lines (T{ ... T}) ends its last line with the value.
    std::size_t from = start + 1;
    std::string line = text.substr(from, text.find('\n', from) - from);
    if (line.ends_with("T{")) {
      from = text.find("\nT}|", from) + 1;
      line = text.substr(from, text.find('\n', from) - from);
    }
    const std::string& last = line;
    EXPECT_TRUE(last.ends_with("|" + check)) << algorithm.name << ": " << last;
  }
}

TEST(RomimageChecks, SeveralInTheOrderGiven) {
  // Each is worked over the image as the ones before it left it: a CRC of E000-E009 and then
  // the whole image's sum balanced at E004, and the other way round (where the CRC, stored
  // last, is over the balanced byte, and the sum is no longer 00).
  EXPECT_EQ(Worked("1234x56789xx", {"crc16-xmodem@E00A,be,E000-E009", "sum8@E004,to=00"}),
            "1234\x05"
            "56789\xE1\x3D");
  EXPECT_EQ(Worked("1234x56789xx", {"sum8@E004,to=00", "crc16-xmodem@E00A,be,E000-E009"}),
            "1234\x33"
            "56789\x48\x8F");
}

TEST(RomimageChecks, WhatTheImageDoesNotAllow) {
  const struct {
    const char* image;
    const char* check;
    const char* wanted;
  } cases[] = {
      {"12345678", "sum8@DFFF", "image: DFFF lies outside the image E000-E007"},
      {"12345678", "sum8@E008,to=00", "image: E008 lies outside the image E000-E007"},
      {"12345678", "crc32@E005,le,E000-E004",
       "image: the value's 4 bytes from E005 do not lie within the image E000-E007"},
      {"12345678", "sum8@E000,E001-E008",
       "image: the range E001-E008 does not lie within the image E000-E007"},
      {"12345678", "sum8@E001,DFFF-E001,to=00",
       "image: the range DFFF-E001 does not lie within the image E000-E007"},
      {"123456789xx", "wsum16-le@E009,le,E000-E006",
       "image: the range E000-E006 does not hold whole 16-bit words for wsum16-le"},
      {"1234567", "wsum16-be@E000,be",
       "image: the image's other bytes, 5 of them, are not whole 16-bit words for wsum16-be"},
      {"1234x56789", "sum8-carry@E004,to=00",
       "image: sum8-carry cannot give 00 over E000-E009: with each carry added back in, only "
       "bytes that are all 00 sum to 00"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Worked(row.image, {row.check}), row.wanted) << row.check;
  }
  // The first check that fails leaves the image as the ones before it left it, and the
  // later ones are not worked.
  EXPECT_EQ(Worked("12345678", {"sum8@E000,to=00", "sum8@F000", "sum8@E001,to=00"}),
            "image: F000 lies outside the image E000-E007");
}

TEST(RomimageChecks, WrongWhateverTheImage) {
  const struct {
    const char* check;
    const char* wanted;
  } cases[] = {
      {"sum8", "it has no @ADDR after the checksum's name"},
      {"sum8@", "the address '' is not 1 to 4 hex digits"},
      {"sum8@10000", "the address '10000' is not 1 to 4 hex digits"},
      {"sum8@FFFF,", "the part '' is none of be, le, FIRST-LAST and to=VALUE"},
      {"sum8@FFFF,big", "the part 'big' is none of be, le, FIRST-LAST and to=VALUE"},
      {"sum8@FFFF,C000-", "the range 'C000-' is not FIRST-LAST, two addresses in hex"},
      {"sum8@FFFF,C000-G000", "the range 'C000-G000' is not FIRST-LAST, two addresses in hex"},
      {"sum8@FFFF,G000-C000", "the range 'G000-C000' is not FIRST-LAST, two addresses in hex"},
      {"sum8@FFFF,D000-C000", "the range 'D000-C000' ends before it starts"},
      {"sum8@FFFF,C000-C001,C000-C002", "'C000-C002' gives the range a second time"},
      {"sum8@FFFF,to=100", "the value of 'to=100' is not a byte in hex"},
      {"sum8@FFFF,to=", "the value of 'to=' is not a byte in hex"},
      {"sum8@FFFF,to=00,to=01", "'to=01' gives to= a second time"},
      {"crc32@FFFC,be,le", "'le' gives the byte order a second time"},
      {"crc32@FFFC",
       "crc32's value has 4 bytes: give be (high byte at ADDR) or le (low byte "
       "at ADDR)"},
      {"crc:17:1:0:0:0:0@FFFD",
       "crc:17:1:0:0:0:0's value has 3 bytes: give be (high byte at ADDR) or le (low byte "
       "at ADDR)"},
      {"crc16-arc@FFFF,to=00",
       "crc16-arc cannot be balanced (to=): only sum8, sum8-carry and "
       "xor8 can"},
      {"sum16@FFFF,to=00", "sum16 cannot be balanced (to=): only sum8, sum8-carry and xor8 can"},
      // The stored bytes are not part of their range, and a balanced byte is.
      {"sum8@C000,C000-FFFF",
       "the range C000-FFFF holds C000, where the value goes; leave it "
       "out of the range"},
      {"crc16-xmodem@FFFE,be,C000-FFFE",
       "the range C000-FFFE holds FFFE-FFFF, where the value "
       "goes; leave it out of the range"},
      {"crc32@BFFD,le,C000-FFFF",
       "the range C000-FFFF holds BFFD-C000, where the value goes; "
       "leave it out of the range"},
      {"sum8@FFFF,C000-FFFE,to=00",
       "the range C000-FFFE does not hold FFFF, the byte that to= "
       "sets"},
      {"sum8@BFFF,C000-FFFE,to=00",
       "the range C000-FFFE does not hold BFFF, the byte that to= "
       "sets"},
      {"crc:16:8004:0:0:0:0@FFFE,be",
       "invalid CRC 'crc:16:8004:0:0:0:0': the POLY '8004' is "
       "even; a CRC's is odd"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Worked("", {row.check}), std::string("wrong: ") + row.wanted) << row.check;
  }
  std::string error;
  EXPECT_FALSE(ReadCheck("sum9@FFFF", error));
  EXPECT_EQ(error, checksum::UnknownNameText("sum9"));
  // One byte needs no order, though either may be given.
  for (const char* check : {"sum8@FFFF", "xor8@FFFF,le", "sum8-carry@FFFF,be,to=00"}) {
    EXPECT_TRUE(ReadCheck(check, error)) << check;
  }
}

// The whole-block path takes up to 32 data lines at a time, and the record builder may write
// some of them out on the way: each byte still carries its own line.
TEST(RomimageLoader, EachByteCarriesItsLineThroughTheWholeBlockPath) {
  for (int differs = 0; differs < 40; ++differs) {
    std::vector<std::string> lines = {":0100"};
    for (int i = 0; i < 40; ++i) lines.emplace_back("11");
    lines.emplace_back(":0100");
    for (int i = 0; i < 45; ++i) lines.emplace_back(i == differs ? "22" : "11");
    // The same listing in one piece, byte by byte, and in sevens, which split the four-character
    // lines at shifting places; the line numbers must not depend on it.
    for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{7}}) {
      FakeHost host;
      host.arguments = {"-o", "a.bin", "a.lst"};
      host.files["a.lst"] = {Lines(lines), piece};
      EXPECT_EQ(RunRomimage(host), 1);
      // The first run of bytes is lines 2 to 41, the second lines 43 to 87.
      EXPECT_EQ(host.error, "a.lst:" + std::to_string(43 + differs) + ": error: writes " +
                                WordText(static_cast<std::uint16_t>(0x100 + differs)) +
                                " with 22, which line " + std::to_string(2 + differs) +
                                " wrote with 11; give each address one byte, or "
                                "--overlap=last to keep the later one\n")
          << "pieces of " << piece;
    }
  }
}

/// `text` as UTF-16, each character with a NUL after it (`little`) or before it.
std::string Utf16(std::string_view text, bool little) {
  std::string wide;
  for (const char c : text) {
    if (!little) wide += '\0';
    wide += c;
    if (little) wide += '\0';
  }
  return wide;
}

// A file is a hex file when its first line that is not empty is a record: its mark, then hex
// digits alone, ten characters or more; the reader then names a fault or an encoding.
TEST(RomimageLoader, AHexFileToldByItsFirstLine) {
  const struct {
    std::string start;
    bool hex;
  } rows[] = {
      {":0100000055AA\r\n", true},
      {"S104E0020316\n", true},
      {"\r\n\n  \t\r:0100000055AA", true},    // empty lines and blanks alone before it
      {":0100000055AA  \r\n", true},          // blanks after it
      {":01000000", false},                   // a listing's origin line is too short for a record
      {":00000000", false},                   // nine characters
      {":000000000", true},                   // ten, and the reader names what is wrong
      {":0100\r\n:0100000055AA\r\n", false},  // the first line decides
      {" :0100000055AA", false},              // a blank before the mark
      {":0100 000055AA", false},              // a blank among the digits
      {":0100000055AG", false},
      {"s104E0020316", false},  // the mark as the formats write it
      {"; :0100000055AA", false},
      {"\r\n\x1A:0100000055AA", false},  // a Ctrl-Z ends the text before the record
      {":0100000055AA\x1A", true},
      {"\xEF\xBB\xBF:0100000055AA", true},  // a byte order mark, which the reader names
      {"\xFF\xFE" + Utf16(":010000005", true), true},
      {Utf16(":010000005", false), true},  // big-endian, without a byte order mark
      {Utf16(":010000005", true), true},   // little-endian, without one
      {"", false},
  };
  for (const auto& row : rows) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(row.start.data()),
                          row.start.size());
    EXPECT_EQ(IsHexFile(bytes), row.hex) << row.start;
  }
}

// A hex file in pieces of every size: each byte named by its record's line, after the lines of
// the listing before it; a failed read of a hex file is said as a listing's is.
TEST(RomimageLoader, AHexFilesLinesInEveryPiece) {
  for (const std::size_t piece : {SIZE_MAX, std::size_t{1}, std::size_t{5}}) {
    FakeHost host;
    host.arguments = {"-o", "a.bin", "a.lst", "b.hex"};
    host.files["a.lst"] = {Lines({":0100", "3E", "01"})};
    host.files["b.hex"] = {"\n:01E00000AA75\n:02010000AA02\n:00000001FF\n", piece};
    EXPECT_EQ(RunRomimage(host), 1);
    EXPECT_EQ(host.error,
              "b.hex:3: error: the byte count is 2, but the record holds 1 data byte\n");
    host.files["b.hex"] = {"\n:01E00000AA75\n:020100003E0AB5\n:00000001FF\n", piece};
    host.error.clear();
    EXPECT_EQ(RunRomimage(host), 1);
    EXPECT_EQ(host.error,
              "b.hex:3: error: writes 0101 with 0A, which a.lst:3 wrote with 01; give each "
              "address one byte, or --overlap=last to keep the later one\n")
        << "pieces of " << piece;
    // More empty lines before the first record than its first pieces hold: still a hex file.
    std::string blanks;
    for (int line = 0; line < 20; ++line) blanks += "\r\n";
    host.files["b.hex"] = {blanks + ":01E00000AA75\r\n:00000001FF\r\n", piece};
    host.error.clear();
    EXPECT_EQ(RunRomimage(host), 0) << "pieces of " << piece;
    EXPECT_EQ(host.files["a.bin"].content.size(), 0xE000U - 0x100U + 1U) << "pieces of " << piece;
  }
  FakeHost failed;
  failed.arguments = {"a.hex"};
  failed.files["a.hex"] = {":01E00000AA75\r\n:00000001FF\r\n", 4, 17};
  EXPECT_EQ(RunRomimage(failed), 2);
  EXPECT_EQ(failed.error, "romimage: a.hex: error 5\n");
}

TEST(RomimageRun, EveryFileCompleteBeforeAnyTakesItsName) {
  FakeHost host;
  host.arguments = {"-v", "--lanes", "2", "--chip", "1", "-o", "r.bin", "a.lst"};
  host.files["a.lst"] = {Lines({":0100", "01", "02", "03", "04"})};
  EXPECT_EQ(RunRomimage(host), 0);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{
                "create r.0.bin", "write r.0.bin", "create r.1.bin", "write r.1.bin",
                "create r.2.bin", "write r.2.bin", "create r.3.bin", "write r.3.bin",
                "prepare r.0.bin", "prepare r.1.bin", "prepare r.2.bin", "prepare r.3.bin",
                "commit r.0.bin", "commit r.1.bin", "commit r.2.bin", "commit r.3.bin"}));
  EXPECT_EQ(host.files["r.2.bin"].content, "\x03");
  EXPECT_EQ(host.error,
            "r.0.bin: 0100-0100 lane 0 sum 0001\nr.1.bin: 0101-0101 lane 1 sum 0002\n"
            "r.2.bin: 0102-0102 lane 0 sum 0003\nr.3.bin: 0103-0103 lane 1 sum 0004\n");
}

TEST(RomimageRun, AFailedWriteCommitsNothing) {
  for (const std::string step : {"create", "write", "prepare"}) {
    FakeHost host;
    host.arguments = {"--lanes", "2", "-o", "r.bin", "a.lst"};
    host.files["a.lst"] = {Lines({"01", "02"})};
    auto& failures = step == "create"  ? host.createFailures
                     : step == "write" ? host.writeFailures
                                       : host.prepareFailures;
    failures["r.1.bin"] = 28;
    EXPECT_EQ(RunRomimage(host), 2);
    EXPECT_EQ(host.error, "romimage: r.1.bin: error 28\n");
    EXPECT_EQ(host.files.count("r.0.bin"), 0U) << step;
    EXPECT_EQ(std::ranges::count_if(
                  host.calls, [](const std::string& call) { return call.starts_with("commit"); }),
              0)
        << step;
  }
  // A commit that fails is said, and ends the run: the files before it are in place, as the
  // page says of a rename that fails part-way.
  FakeHost host;
  host.arguments = {"--lanes", "2", "-o", "r.bin", "a.lst"};
  host.files["a.lst"] = {Lines({"01", "02"})};
  host.commitFailures["r.1.bin"] = 1;
  EXPECT_EQ(RunRomimage(host), 2);
  EXPECT_EQ(host.error, "romimage: r.1.bin: error 1\n");
  EXPECT_EQ(host.files["r.0.bin"].content, "\x01");
  EXPECT_EQ(host.files.count("r.1.bin"), 0U);
}

TEST(RomimageRun, ReadsAndStandardStreams) {
  FakeHost host;
  host.arguments = {"a.lst", "b.lst"};
  host.files["a.lst"] = {Lines({"01"})};
  host.files["b.lst"] = {Lines({"02", "03"}), SIZE_MAX, 3};
  EXPECT_EQ(RunRomimage(host), 2);
  EXPECT_EQ(host.error, "romimage: b.lst: error 5\n");
  EXPECT_EQ(host.output, "");

  FakeHost missing;
  missing.arguments = {"a.lst", "none.lst"};
  missing.files["a.lst"] = {Lines({"01"})};
  EXPECT_EQ(RunRomimage(missing), 2);
  EXPECT_EQ(missing.error, "romimage: none.lst: error 2\n");

  FakeHost terminal;
  terminal.terminal = true;
  terminal.files["-"] = {Lines({"01"})};
  EXPECT_EQ(RunRomimage(terminal), 2);
  EXPECT_EQ(terminal.output, "");

  FakeHost full;
  full.outputFailure = 28;
  full.files["-"] = {Lines({"01"})};
  EXPECT_EQ(RunRomimage(full), 2);
  EXPECT_EQ(full.error, "romimage: standard output: error 28\n");

  // The list of checksums and the -v lines are output too: a failed write of either is said.
  FakeHost list;
  list.arguments = {"--list-checksums"};
  list.outputFailure = 28;
  EXPECT_EQ(RunRomimage(list), 2);
  EXPECT_EQ(list.error, "romimage: standard output: error 28\n");

  FakeHost verbose;
  verbose.arguments = {"-v", "-o", "a.bin", "a.lst"};
  verbose.files["a.lst"] = {Lines({"01"})};
  verbose.errorFailure = 28;
  EXPECT_EQ(RunRomimage(verbose), 2);
  EXPECT_EQ(verbose.files["a.bin"].content, "\x01");

  FakeHost chips;
  chips.arguments = {"--chip", "1"};
  chips.files["-"] = {Lines({"01", "02"})};
  EXPECT_EQ(RunRomimage(chips), 2);
  EXPECT_TRUE(chips.error.starts_with(
      "romimage: the image makes 2 chips: give -o FILE to name their files\n"))
      << chips.error;
}

}  // namespace
}  // namespace hexconv::romimage
