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

TEST(RomimageOptions, NumberedNames) {
  EXPECT_EQ(NumberedName("rom.bin", 0), "rom.0.bin");
  EXPECT_EQ(NumberedName("rom", 12), "rom.12");
  EXPECT_EQ(NumberedName("a.b/rom", 1), "a.b/rom.1");
  EXPECT_EQ(NumberedName("a.b\\rom", 1), "a.b\\rom.1");
  EXPECT_EQ(NumberedName(".rom", 3), ".rom.3");
  EXPECT_EQ(NumberedName("out/ic.tar.bin", 2), "out/ic.tar.2.bin");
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
