// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lstcheck/checker.h"
#include "lstcheck/lstcheck.h"
#include "tests/support/fake_host.h"
#include "tests/support/manual_page.h"

namespace hexconv::lstcheck {
namespace {

using std::string_literals::operator""s;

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

TEST(LstcheckTest, EachFileIsCheckedAfreshAfterOneWithALongLine) {
  // The bytes skipped of a long line, and the line numbers, belong to the file they are in.
  FakeHost host;
  host.files["a.lst"] = {std::string(300, '1') + "\r\n"};
  host.files["b.lst"] = {"3E\r\n3F\r\n"};
  EXPECT_EQ(Check(host, {"a.lst", "b.lst"}), 1);
  EXPECT_EQ(host.error.find("a.lst:1: warning: the line is 300 bytes long"), 0U) << host.error;
  EXPECT_EQ(host.error.find("b.lst"), std::string::npos) << host.error;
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
  // Each one shown has its whole text, though none past them is made.
  EXPECT_EQ(count(bounded.error, ": warning: '\\t3E' is ignored, since it starts with a tab"), 10U);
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
      {{"-W", "no-such-kind"},
       "lstcheck: invalid -W 'no-such-kind': give a kind of warning that --help lists, or no- "
       "before one\n"},
      {{"-Wdata"},
       "lstcheck: invalid -W 'data': give a kind of warning that --help lists, or no- before "
       "one\n"},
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

/// The warnings for `listing` as lstcheck writes them, each as "LINE KIND", and the whole text.
struct Found {
  std::string kinds;
  std::string text;
};

Found Findings(const std::string& listing, std::vector<std::string> options = {}) {
  FakeHost host;
  host.files["a.lst"] = {listing};
  options.emplace_back("a.lst");
  Check(host, std::move(options));
  Found found{"", host.error};
  for (std::size_t start = 0, end = 0; (end = host.error.find('\n', start)) != std::string::npos;
       start = end + 1) {
    const std::string line = host.error.substr(start, end - start);
    const std::size_t kind = line.rfind('[');
    if (!line.starts_with("a.lst:") || kind == std::string::npos) continue;
    found.kinds += line.substr(6, line.find(':', 6) - 6) + " " +
                   line.substr(kind + 1, line.size() - kind - 2) + ";";
  }
  return found;
}

// The edges of each check: its cases, each with its twin that gives no warning.
TEST(LstcheckTest, EachCheckTellsItsCasesApart) {
  const std::string ones(300, '1');
  const struct {
    std::string listing;
    std::string kinds;   // "LINE KIND;" for each warning
    std::string phrase;  // in the text of the warnings, if not empty
  } cases[] = {
      // Numbers in other notations alone give themselves.
      {"0X3E\r\n3EH\r\n0x3e,\r\n3e\r\n", "", ""},
      {"DEFB 3E\r\ndc.b 3F\r\n", "1 data-text;2 data-text;", "without dc.b"},
      {"3E ; ok\r\n", "1 data-text;", "'3E ; ok' gives the byte 3E: every hex digit"},
      {":0100 ; ok\r\n3E\r\n", "1 address-text;", "sets the origin to 0100: every hex digit"},
      {"3E\r\n$" + ones + "\r\n", "2 long-line;", "it sets the start address to 1111"},
      {":" + ones + "\r\n3E\r\n", "1 long-line;", "it sets the origin to 1111"},
      // NULs: in a remark, as padding, and in other text.
      {"Lo\x00op\r\n3E\r\n"s, "1 encoding;", "it gives nothing; remove it"},
      {"; a\x00 remark\r\n3E\r\n\x00\x00\r\n\x00; tool\r\n"s, "", ""},
      {"Lo\\op\x80\r\n3E\r\n", "1 ignored-text;", "'Lo\\x5Cop\\x80' is ignored"},
      {"3E  \t\r\n:0100 \r\n", "", ""},
      // Indented lines: values and remarks.
      {"3E\r\n  :\r\n  :x\r\n  $\r\n\t\r\n", "", ""},
      {"3E\r\n  AF,\r\n  AF;x\r\n  AF 05\r\n  : 01\r\n",
       "2 ignored-value;3 ignored-value;"
       "4 ignored-value;5 ignored-value;",
       ""},
      {"3E\r\n  AF XOR A\r\n  ADD\r\n  GH\r\n  3D graphics\r\n  0100 x\r\n",
       "5 ignored-value;6 ignored-value;", ""},
      // Lone LFs: only where they change what a line gives.
      {":0100\n\r3E\r\n\n\r01\n", "", ""},
      {":0100\n:0200\r\n3E\r\n", "1 line-ends;", "a lone LF byte does not"},
      {"3E\n01\r\n", "1 line-ends;", ""},
      {"\xEF\r\n\xEF\xBB\r\n\xEF\xBBx\r\n\xEFxx\r\n3E\r\n",
       "1 ignored-text;2 ignored-text;3 ignored-text;4 ignored-text;", ""},
      {"\xEF\xBB\xBF$0100\r\n3E\r\n", "1 encoding;",
       "loses the start address 0100 that '$0100' would set"},
      // Text after a Ctrl-Z past the first block read, named by its first 40 bytes.
      {"3E\r\n\x1A" + std::string(70000, 'X'), "2 after-end;",
       "the 70000 bytes after it are not read, from 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX...' "
       "on"},
      {"3E\r\n\x1A XY\nZ", "2 after-end;", "the 5 bytes after it are not read, from 'XY' on"},
      {"100 ; x\r\n3E ;\r\nDEF~ 3E\r\n:x100\r\n",
       "1 data-text;2 data-text;3 data-text;4 address-text;", "every byte but the hex digits"},
      // UTF-16 whose first line the converters do take.
      {std::string("3\0E\0\r\0\n\0"
                   "0\0"
                   "1\0\r\0\n\0",
                   16),
       "1 encoding;", "give 1 data byte from it"},
      {std::string("\xFE\xFF\0"
                   "3\0E\0\r\0\n",
                   10),
       "1 encoding;", "UTF-16 byte order mark"},
  };
  for (const auto& c : cases) {
    const Found found = Findings(c.listing);
    EXPECT_EQ(found.kinds, c.kinds) << c.listing << "\n" << found.text;
    EXPECT_NE(found.text.find(c.phrase), std::string::npos) << c.listing << "\n" << found.text;
  }
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(LstcheckTest, TheKindOfAFileIsToldByItsStart) {
  const std::string asmLines = "   1 0100 3E 05  LD A,5\r\n0102: 21 00\r\n0104\t77\r\n";
  const struct {
    std::string start;
    bool whole;
    FileKind kind;
  } cases[] = {
      {":0300000000A50058", true, FileKind::IntelHex},
      {":0300000000A50058", false, FileKind::Listing},  // the only line may be cut
      {":0300000000A50058\r\n:123\r\n", true, FileKind::Listing},
      {":0300000000A50059\r\n", true, FileKind::Listing},  // its checksum is wrong
      {":0400000000A50058\r\n", true, FileKind::Listing},  // its count is wrong
      // Records of a type, or a size for their type, that no reader knows are records still.
      {":00000006FA\r\n:020000010000FD\r\n", true, FileKind::IntelHex},
      {"S4030000FC\nS9030000FC\n", true, FileKind::SRecords},
      {"S10500000AA54B\nS9030000FC\n", true, FileKind::SRecords},
      {"S10500000AA54C\n", true, FileKind::Listing},
      {"SX0500000AA54B\nS903\n", true, FileKind::Listing},
      {asmLines, true, FileKind::Assembler},
      {asmLines + "3E\r\n3E\r\n3E\r\n3E\r\n", true, FileKind::Listing},  // most lines are data
      {"0100 3\r\n0101 3\r\n0102 3\r\n", true, FileKind::Listing},
      {"0100 3E0\r\n0101 3E0\r\n0102 3E0\r\n", true, FileKind::Listing},
      {std::string("\xFFx\r\n", 4), true, FileKind::Listing},
      {std::string("\xFEx\r\n", 4), true, FileKind::Listing},
      // Every other byte NUL, but the others mostly NUL too: padding, not text.
      {std::string("\r\0\r\0\r\0", 6) + std::string(40, '\0'), true, FileKind::Listing},
      {"0100x 3E\r\n0101: \r\n0102:3E\r\n", true, FileKind::Listing},
      // The forms that assemblers write, and lines of source alone among them.
      {"0100:3E05\tLD A,5\n0102:210020\n0105:77\n", true, FileKind::Assembler},
      {"0100h 3E 05\n0102h 21 00 20\n0105h 77\n", true, FileKind::Assembler},
      {"000200  1  A9 05\n000202  1  8D 00 20\n000205  1  38\n", true, FileKind::Assembler},
      {"  1 ; x\n  2 ; y\n  3 ; z\n0100 3E\n0101 3E\n0102 3E\nA\nB\nC\n", true,
       FileKind::Assembler},
      {"  1 ; x\n  2 ; y\n0100 3E\n0101 3E\n0102 3E\nA\nB\nC\nD\nE\nF\n", true, FileKind::Listing},
      // od's offsets are seven digits long, and its words no addresses.
      {"0000000 053e 0021 7720\n0000010 053e 0021 7720\n0000020 053e 0021 7720\n", true,
       FileKind::Listing},
      {"000000 053e 0021 7720\n000010 053e 0021 7720\n000020 053e 0021 7720\n", true,
       FileKind::Assembler},
      {std::string("\xFE\xFF\0:", 4), true, FileKind::Utf16WithMark},
      {std::string("\0:\0"
                   "0\0\r\0\n\0"
                   "3\0E\0\r\0\n",
                   16),
       true, FileKind::Utf16},
      // Too much that is not UTF-16 in it.
      {std::string("\0:\0"
                   "0\0\r\0\nXY3\0E\0\r\0\nZZ",
                   20),
       true, FileKind::Listing},
      {std::string("A\0\r\n", 4), true, FileKind::Listing},
      {"", true, FileKind::Listing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindOfFile(Bytes(c.start), c.whole), c.kind) << c.start;
  }
}

// A file that is no listing, with its not-listing warning off, is checked line by line.
TEST(LstcheckTest, AFileThatIsNoListingIsCheckedWhenItsWarningIsOff) {
  const std::string records = ":0300000000A50058\r\n:00000001FF\r\n";
  EXPECT_EQ(Findings(records).kinds, "1 not-listing;");
  EXPECT_EQ(Findings(records, {"-W", "no-not-listing"}).kinds,
            "1 address-text;2 address-text;1 empty;");
  EXPECT_EQ(Findings("\xFF\xFE:\x00"
                     "0\x00\r\x00\n\x00"s,
                     {"-W", "no-encoding"})
                .kinds,
            "1 empty;");
}

TEST(LstcheckTest, EveryWarningIsWrittenWhenAllAreAskedFor) {
  std::string listing;
  for (int i = 0; i < 2000; ++i) listing += "\t3E\r\n";
  // And more than the checker reads from a file at once.
  for (int i = 0; i < 20000; ++i) listing += "3E\r\n";
  const Found found = Findings(listing, {"--all"});
  EXPECT_GT(found.text.size(), std::size_t{1} << 16);
  EXPECT_EQ(found.kinds.size(), found.kinds.find("2000 ignored-value;") + 19);
}

}  // namespace
}  // namespace hexconv::lstcheck
