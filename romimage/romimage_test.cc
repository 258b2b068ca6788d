// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "romimage/image.h"
#include "romimage/options.h"
#include "romimage/romimage.h"
#include "tests/support/fake_host.h"

namespace hexconv::romimage {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(RomimageOptions, SizesInEachSpelling) {
  const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
      {"8K", 8192},
      {"8k", 8192},
      {"8192", 8192},
      {"0x2000", 8192},
      {"0X2000", 8192},
      {"64K", 0x10000},
      {"0x10000", 0x10000},
      {"65536", 0x10000},
      {"1", 1},
      // Nothing, zero, more than 64K, and text that is no size.
      {"", std::nullopt},
      {"0", std::nullopt},
      {"0K", std::nullopt},
      {"65K", std::nullopt},
      {"65537", std::nullopt},
      {"0x10001", std::nullopt},
      {"K", std::nullopt},
      {"8KK", std::nullopt},
      {"2000h", std::nullopt},
      {"-1", std::nullopt},
      {"0x", std::nullopt},
      {"4294967304", std::nullopt},
      {"1M", std::nullopt}};
  for (const auto& [text, size] : cases) EXPECT_EQ(ParseSize(text), size) << text;
}

TEST(RomimageOptions, AddressesAndBytes) {
  EXPECT_EQ(ParseAddress("E000"), 0xE000);
  EXPECT_EQ(ParseAddress("0xe000"), 0xE000);
  EXPECT_EQ(ParseAddress("0000E000"), 0xE000);  // leading zeros do not count
  EXPECT_EQ(ParseAddress("0"), 0);
  EXPECT_EQ(ParseAddress("10000"), std::nullopt);
  EXPECT_EQ(ParseAddress(""), std::nullopt);
  EXPECT_EQ(ParseAddress("E00G"), std::nullopt);
  EXPECT_EQ(ParseAddress("$E000"), std::nullopt);
  EXPECT_EQ(ParseByte("ff"), 0xFF);
  EXPECT_EQ(ParseByte("0x00"), 0);
  EXPECT_EQ(ParseByte("100"), std::nullopt);
}

TEST(RomimageOptions, NumberedNames) {
  EXPECT_EQ(NumberedName("rom.bin", 0), "rom.0.bin");
  EXPECT_EQ(NumberedName("rom", 12), "rom.12");
  EXPECT_EQ(NumberedName("a.b/rom", 1), "a.b/rom.1");
  EXPECT_EQ(NumberedName("a.b\\rom", 1), "a.b\\rom.1");
  EXPECT_EQ(NumberedName(".rom", 3), ".rom.3");
  EXPECT_EQ(NumberedName("out/ic.tar.bin", 2), "out/ic.tar.2.bin");
}

TEST(RomimageOptions, CommandLine) {
  const CommandLine line = ParseCommandLine({"--base=0xE000", "--size", "8K", "--fill", "00",
                                             "--lanes=2", "--chip", "2K", "-oic.bin", "-v",
                                             "--crop", "--overlap=last", "a.lst", "--", "-b.lst"});
  ASSERT_EQ(line.request, CommandLine::Request::Run) << line.error;
  const Options& options = line.options;
  EXPECT_EQ(options.base, 0xE000);
  EXPECT_EQ(options.size, 0x2000U);
  EXPECT_EQ(options.fill, 0);
  EXPECT_EQ(options.lanes, 2U);
  EXPECT_EQ(options.chip, 0x800U);
  EXPECT_EQ(options.output, "ic.bin");
  EXPECT_TRUE(options.verbose && options.crop && options.overlapLast);
  EXPECT_EQ(options.files, (std::vector<std::string>{"a.lst", "-b.lst"}));
  EXPECT_EQ(ParseCommandLine({}).options.files, std::vector<std::string>{"-"});
  EXPECT_EQ(ParseCommandLine({"--size"}).error, "option '--size' requires an argument");
  EXPECT_EQ(ParseCommandLine({"-o"}).error, "option '-o' requires an argument");
  // An empty name, as an unset variable gives it, is no file and not standard output.
  for (const auto& empty :
       {std::vector<std::string>{"-o", ""}, {"--output="}, {"-o", "-", "-o", ""}}) {
    EXPECT_EQ(ParseCommandLine(empty).error,
              "invalid -o '': give a file's name, or - for standard output");
  }
  EXPECT_EQ(ParseCommandLine({"-o", "", "-o", "-"}).request, CommandLine::Request::Run);
  EXPECT_EQ(ParseCommandLine({"--overlap=first"}).error,
            "invalid --overlap 'first': give last, or error (the default)");
  // The window must lie within 0000 to FFFF, and lanes and chips must divide it evenly.
  EXPECT_EQ(ParseCommandLine({"--base", "FFFF", "--size", "1"}).request, CommandLine::Request::Run);
  EXPECT_EQ(ParseCommandLine({"--base", "FFFF", "--size", "2"}).error,
            "the image of 2 bytes from FFFF runs past FFFF");
  EXPECT_EQ(ParseCommandLine({"--size", "6", "--lanes", "4"}).error,
            "an image of 6 bytes does not split evenly into 4 lanes");
  EXPECT_EQ(ParseCommandLine({"--size", "8K", "--chip", "16K"}).error,
            "a lane of 8192 bytes does not cut evenly into chips of 16384");
}

// The whole-block path takes up to 32 data lines at a time, and the record builder may write
// some of them out on the way: each byte still carries its own line.
TEST(RomimageLoader, EachByteCarriesItsLineThroughTheWholeBlockPath) {
  for (int differs = 0; differs < 40; ++differs) {
    std::vector<std::string> lines = {":0100"};
    for (int i = 0; i < 40; ++i) lines.emplace_back("11");
    lines.emplace_back(":0100");
    for (int i = 0; i < 45; ++i) lines.emplace_back(i == differs ? "22" : "11");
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

TEST(RomimageRun, EveryFileCompleteBeforeAnyTakesItsName) {
  FakeHost host;
  host.arguments = {"-v", "--lanes", "2", "--chip", "1", "-o", "r.bin", "a.lst"};
  host.files["a.lst"] = {Lines({":0100", "01", "02", "03", "04"})};
  EXPECT_EQ(RunRomimage(host), 0);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"create r.0.bin", "write r.0.bin", "create r.1.bin",
                                      "write r.1.bin", "create r.2.bin", "write r.2.bin",
                                      "create r.3.bin", "write r.3.bin", "commit r.0.bin",
                                      "commit r.1.bin", "commit r.2.bin", "commit r.3.bin"}));
  EXPECT_EQ(host.files["r.2.bin"].content, "\x03");
  EXPECT_EQ(host.error,
            "r.0.bin: 0100-0100 lane 0 sum 0001\nr.1.bin: 0101-0101 lane 1 sum 0002\n"
            "r.2.bin: 0102-0102 lane 0 sum 0003\nr.3.bin: 0103-0103 lane 1 sum 0004\n");
}

TEST(RomimageRun, AFailedWriteCommitsNothing) {
  for (const char* step : {"create", "write"}) {
    FakeHost host;
    host.arguments = {"--lanes", "2", "-o", "r.bin", "a.lst"};
    host.files["a.lst"] = {Lines({"01", "02"})};
    (std::string(step) == "create" ? host.createFailures : host.writeFailures)["r.1.bin"] = 28;
    EXPECT_EQ(RunRomimage(host), 2);
    EXPECT_EQ(host.error, "romimage: r.1.bin: error 28\n");
    EXPECT_EQ(host.files.count("r.0.bin"), 0U) << step;
    EXPECT_EQ(std::ranges::count_if(
                  host.calls, [](const std::string& call) { return call.starts_with("commit"); }),
              0)
        << step;
  }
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
