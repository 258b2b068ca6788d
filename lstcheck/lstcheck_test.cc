// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lstcheck/checker.h"
#include "lstcheck/lstcheck.h"
#include "tests/support/fake_host.h"
#include "tests/support/manual_page.h"

namespace hexconv::lstcheck {
namespace {

// A listing with a slip of every kind that one file can hold, the cut line and a SUB among
// them, so that where the reads end matters.
const std::string Slips =
    "\xEF\xBB\xBF:0100\r\n"
    "3F ; byte\r\n"
    "Entry point\r\n"
    "  3E\r"
    ":0100 ; reset\r\n" +
    std::string(300, '1') +
    "\r\n"
    "DEAD\r\n"
    "Loop\r\n"
    "\n3E ; behind a lone LF\r\n"
    ":FFFE\r\n01\r\n02\r\n03\r\n"
    ":0100\r\n01\r\n02\r\n"
    "$12345\r\n"
    "3E\x1a"
    "01\r\n";

int Check(FakeHost& host, std::vector<std::string> arguments) {
  host.arguments = std::move(arguments);
  return RunLstcheck(host);
}

TEST(LstcheckTest, WhereTheReadsEndChangesNothing) {
  FakeHost whole;
  whole.files["a.lst"] = {Slips};
  ASSERT_EQ(Check(whole, {"--map", "a.lst"}), 1);
  for (const char* kind :
       {"[encoding]", "[data-text]", "[ignored-value]", "[address-text]", "[long-line]",
        "[ignored-text]", "[wrap]", "[overlap]", "[line-ends]", "[after-end]"}) {
    EXPECT_NE(whole.error.find(kind), std::string::npos) << kind;
  }
  for (std::size_t piece = 1; piece <= 130; ++piece) {
    FakeHost pieces;
    pieces.files["a.lst"] = {Slips, piece};
    EXPECT_EQ(Check(pieces, {"--map", "a.lst"}), 1);
    EXPECT_EQ(pieces.error, whole.error) << "pieces of " << piece;
    EXPECT_EQ(pieces.output, whole.output) << "pieces of " << piece;
  }
}

TEST(LstcheckTest, AFailedReadIsReportedAndTheOtherFilesAreChecked) {
  // The read fails after the first line, and again at the very end, behind the SUB, where
  // the converters would not read but the check does.
  for (const std::size_t failAt : {std::size_t{11}, Slips.size()}) {
    FakeHost host;
    host.files["bad.lst"] = {Slips, SIZE_MAX, failAt};
    host.files["good.lst"] = {"DEAD\r\n"};
    EXPECT_EQ(Check(host, {"--map", "bad.lst", "good.lst"}), 2);
    const std::size_t report = host.error.find("lstcheck: bad.lst: error 5\n");
    ASSERT_NE(report, std::string::npos) << host.error;
    EXPECT_EQ(host.error.substr(report + 27, 15), "good.lst:1: war");
    // No map for the file that could not be read.
    EXPECT_EQ(host.output, "good.lst:\n0000-0000\t1\nstart 0000\n");
  }
}

TEST(LstcheckTest, AFailedWriteIsNeverSuccess) {
  FakeHost output;
  output.files["a.lst"] = {"3E\r\n"};
  output.outputFailure = 28;
  EXPECT_EQ(Check(output, {"--map", "a.lst"}), 2);
  EXPECT_EQ(output.error, "lstcheck: standard output: error 28\n");
  for (const char* option : {"--help", "--version"}) {
    output.error.clear();
    EXPECT_EQ(Check(output, {option}), 2);
    EXPECT_EQ(output.error, "lstcheck: standard output: error 28\n") << option;
  }

  FakeHost error;
  error.files["a.lst"] = {"DEAD\r\n"};
  error.errorFailure = 32;
  EXPECT_EQ(Check(error, {"a.lst"}), 2);
  error.files["a.lst"] = {"3E\r\n"};
  EXPECT_EQ(Check(error, {"a.lst"}), 0);  // nothing to say, so nothing failed
}

TEST(LstcheckTest, MapCountsEachAddressOnceAndSplitsARunPastFFFF) {
  FakeHost host;
  host.files["a.lst"] = {":FFFE\r\n01\r\n02\r\n03\r\n:FFFF\r\n04\r\n$FFFE\r\n"};
  EXPECT_EQ(Check(host, {"--map", "a.lst"}), 1);
  EXPECT_EQ(host.output, "0000-0000\t1\nFFFE-FFFF\t2\nstart FFFE\n");
}

TEST(LstcheckTest, WarningsOfAKindAreBoundedAndEachKindCanBeTurnedOff) {
  std::string listing;
  for (int i = 0; i < 25; ++i) listing += "\t3E\r\n";
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  FakeHost bounded;
  bounded.files["a.lst"] = {listing};
  EXPECT_EQ(Check(bounded, {"a.lst"}), 1);
  EXPECT_EQ(count(bounded.error, "[ignored-value]\n"), 10U);
  EXPECT_EQ(count(bounded.error, "[empty]\n"), 1U);
  EXPECT_TRUE(bounded.error.ends_with(
      "a.lst: note: 15 more [ignored-value] warnings not shown; --all shows them\n"))
      << bounded.error;

  FakeHost all;
  all.files["a.lst"] = {listing};
  EXPECT_EQ(Check(all, {"--all", "a.lst"}), 1);
  EXPECT_EQ(count(all.error, "[ignored-value]\n"), 25U);
  EXPECT_EQ(count(all.error, "note:"), 0U);

  // A kind turned off is neither shown nor counted, in either spelling of -W.
  FakeHost off;
  off.files["a.lst"] = {listing};
  EXPECT_EQ(Check(off, {"-W", "no-ignored-value", "-Wno-empty", "a.lst"}), 0);
  EXPECT_EQ(off.error, "");
  // hash-remark is off until asked for.
  off.files["b.lst"] = {"# made by gen.py\r\n3E\r\n"};
  EXPECT_EQ(Check(off, {"b.lst"}), 0);
  EXPECT_EQ(Check(off, {"-W", "hash-remark", "b.lst"}), 1);
  EXPECT_NE(off.error.find("b.lst:1: warning: '# made by gen.py' is ignored"), std::string::npos);
}

TEST(LstcheckTest, AWrongCommandLineIsSaidWithTheUsage) {
  const std::string usage =
      "Usage: lstcheck [OPTION]... [FILE]...\nTry 'lstcheck --help' for more information.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--nonsense"}, "lstcheck: unrecognized option '--nonsense'\n"},
      {{"a.lst", "-W"}, "lstcheck: option requires an argument -- 'W'\n"},
      {{"-W", "no-such-kind"}, "lstcheck: no kind of warning is called 'no-such-kind'\n"},
      {{"-Wdata"}, "lstcheck: no kind of warning is called 'data'\n"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.files["a.lst"] = {"3E\r\n"};
    EXPECT_EQ(Check(host, c.arguments), 2) << c.error;
    EXPECT_EQ(host.error, c.error + usage);
    EXPECT_TRUE(host.opened.empty()) << "no file is read after a wrong command line";
  }
}

TEST(LstcheckTest, StandardInputIsReadOnceHoweverOftenItIsNamed) {
  FakeHost host;
  host.files["-"] = {"DEAD\r\n"};
  host.files["a.lst"] = {"3E\r\n"};
  EXPECT_EQ(Check(host, {"-", "a.lst", "-"}), 1);
  EXPECT_EQ(host.opened, (std::vector<std::string>{"-", "a.lst"}));
  EXPECT_EQ(host.error.find("<stdin>:1: warning: 'DEAD'"), 0U) << host.error;
  EXPECT_EQ(host.error.find("<stdin>", 1), std::string::npos) << host.error;
}

TEST(LstcheckTest, TheHelpFitsEightyColumnsAndNamesEachKind) {
  FakeHost host;
  ASSERT_EQ(Check(host, {"--help"}), 0);
  std::size_t start = 0;
  for (std::size_t end = 0; (end = host.output.find('\n', start)) != std::string::npos;) {
    EXPECT_LT(end - start, 80U) << host.output.substr(start, end - start);
    start = end + 1;
  }
  for (const KindInfo& kind : Kinds) {
    EXPECT_NE(host.output.find("  " + std::string(kind.name) + " "), std::string::npos)
        << kind.name;
    EXPECT_LE(kind.summary.size(), 62U) << kind.name;
  }
}

// The manual page's WARNINGS: each kind as ".TP", ".B name", then its first sentence on a line
// of its own, in the table's order.
TEST(LstcheckTest, TheManualPageHasEachKindWithItsSummary) {
  const std::vector<std::string> lines = SourceLines("man/lstcheck.1");
  std::vector<std::pair<std::string, std::string>> entries;
  bool warnings = false;
  for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
    if (lines[i].starts_with(".SH")) warnings = lines[i] == ".SH WARNINGS";
    if (!warnings || lines[i] != ".TP" || !lines[i + 1].starts_with(".B ")) continue;
    std::string name = lines[i + 1].substr(3);
    for (std::size_t at = 0; (at = name.find("\\-", at)) != std::string::npos;) {
      name.erase(at, 1);
    }
    entries.emplace_back(name, lines[i + 2]);
  }
  std::vector<std::pair<std::string, std::string>> table;
  for (const KindInfo& kind : Kinds) table.emplace_back(kind.name, kind.summary);
  EXPECT_EQ(entries, table);
}

}  // namespace
}  // namespace hexconv::lstcheck
