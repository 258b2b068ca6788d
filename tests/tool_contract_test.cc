// SPDX-License-Identifier: MIT
// What every tool does alike, whatever its own work: run on a fake host, row by row of the
// table of tools.

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fake_host.h"
#include "tests/support/tools.h"

namespace hexconv {

/// A row of the table by its tool's name, in the test's messages.
void PrintTo(const ToolCase& row, std::ostream* out) { *out << row.tool().name; }

namespace {

class ToolContract : public testing::TestWithParam<ToolCase> {
 protected:
  const Tool& tool() const { return GetParam().tool(); }
  std::string Name() const { return std::string(tool().name); }

  /// Runs the tool on `host` with `arguments`; its exit status.
  int Run(FakeHost& host, std::vector<std::string> arguments) const {
    host.arguments = std::move(arguments);
    return RunTool(host, tool());
  }

  /// What a wrong command line writes for `why`.
  std::string WrongLine(const std::string& why) const {
    return Name() + ": " + why + "\nUsage: " + Name() + " [OPTION]... [FILE]...\nTry '" + Name() +
           " --help' for more information.\n";
  }

  /// Runs `arguments`, which are wrong for `why`, and checks what is said and that no file is
  /// opened.
  void ExpectWrong(const std::vector<std::string>& arguments, const std::string& why) const {
    FakeHost host;
    EXPECT_EQ(Run(host, arguments), 2) << why;
    EXPECT_EQ(host.error, WrongLine(why));
    EXPECT_EQ(host.output, "");
    EXPECT_TRUE(host.opened.empty()) << why;
  }
};

TEST_P(ToolContract, TheHelpFitsSeventyNineColumnsAndOpensWithTheUsage) {
  FakeHost host;
  EXPECT_EQ(Run(host, {"--help"}), 0);
  EXPECT_TRUE(host.output.starts_with("Usage: " + Name() + " [OPTION]... [FILE]...\n"));
  EXPECT_EQ(host.error, "");
  std::istringstream lines(host.output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79U) << line;
  }
  // Every option of the table is in it, as the table spells it.
  for (const OptionRow& row : tool().options) {
    const std::string spelled =
        row.name.empty() ? std::string("  -") + row.letter : "--" + std::string(row.name);
    EXPECT_NE(host.output.find(spelled), std::string::npos) << spelled;
  }
}

TEST_P(ToolContract, TheVersionNamesTheToolAndThePackage) {
  FakeHost host;
  EXPECT_EQ(Run(host, {"--version"}), 0);
  EXPECT_EQ(host.output, Name() + " (hexconv) " HEXCONV_VERSION "\n");
}

TEST_P(ToolContract, AFailedWriteOfTheHelpOrTheVersionIsSaid) {
  for (const char* option : {"--help", "--version"}) {
    FakeHost host;
    host.outputFailure = 28;
    EXPECT_EQ(Run(host, {option}), 2) << option;
    EXPECT_EQ(host.error, Name() + ": standard output: error 28\n") << option;
  }
}

TEST_P(ToolContract, SlashQuestionMarkIsTheHelpOnWindowsAndAFileElsewhere) {
  FakeHost help;
  EXPECT_EQ(Run(help, {"--help"}), 0);
  FakeHost windows;
  windows.windows = true;
  windows.files["a"] = {GetParam().soundInput};
  EXPECT_EQ(Run(windows, {"a", "/?"}), 0);
  EXPECT_EQ(windows.output, help.output);
  EXPECT_TRUE(windows.opened.empty());
  // After -- it is a file's name there too.
  FakeHost after;
  after.windows = true;
  EXPECT_EQ(Run(after, {"--", "/?"}), 2);
  EXPECT_EQ(after.opened, std::vector<std::string>{"/?"});
  FakeHost posix;
  EXPECT_EQ(Run(posix, {"/?"}), 2);
  EXPECT_EQ(posix.opened, std::vector<std::string>{"/?"});
  EXPECT_EQ(posix.error, Name() + ": /?: error 2\n");
}

TEST_P(ToolContract, UnknownOptionsAreSaidAsGetoptSaysThem) {
  ExpectWrong({"--nonsense"}, "unrecognized option '--nonsense'");
  ExpectWrong({"--nonsense=1"}, "unrecognized option '--nonsense=1'");
  ExpectWrong({"-j"}, "invalid option -- 'j'");
  // A flag takes no value.
  for (const OptionRow& row : tool().options) {
    if (!row.value.empty() || row.name.empty()) continue;
    const std::string given = "--" + std::string(row.name) + "=1";
    ExpectWrong({given}, "unrecognized option '" + given + "'");
  }
  // The help and the version end the reading only where they come.
  ExpectWrong({"-j", "--help"}, "invalid option -- 'j'");
}

TEST_P(ToolContract, EveryOptionWithAValueSaysWhenItIsMissingOrWrong) {
  for (const OptionRow& row : tool().options) {
    if (row.value.empty() || row.helpOnly) continue;
    const std::string name = "--" + std::string(row.name);
    const std::string letter = std::string("-") + row.letter;
    // A value that no reader takes, and the empty one, which a name without a reader refuses.
    const std::string bad = row.read != nullptr ? "0x0x10" : "";
    const std::string hint(row.hint);
    if (!row.name.empty()) {
      ExpectWrong({"a", name}, "option '" + name + "' requires an argument");
      ExpectWrong({name, bad}, "invalid " + name + " '" + bad + "': " + hint);
      ExpectWrong({name + "=" + bad}, "invalid " + name + " '" + bad + "': " + hint);
    }
    if (row.letter != 0) {
      ExpectWrong({"a", letter},
                  "option requires an argument -- '" + std::string(1, row.letter) + "'");
      ExpectWrong({letter, bad}, "invalid " + letter + " '" + bad + "': " + hint);
      if (!bad.empty())
        ExpectWrong({letter + bad}, "invalid " + letter + " '" + bad + "': " + hint);
    }
  }
}

TEST_P(ToolContract, StandardInputNamedTwiceIsReadOnce) {
  FakeHost host;
  host.files["-"] = {GetParam().soundInput};
  EXPECT_EQ(Run(host, {"-", "--", "-"}), 0) << host.error;
  EXPECT_EQ(host.opened, std::vector<std::string>{"-"});
  EXPECT_EQ(host.error, "");
  FakeHost none;
  none.files["-"] = {GetParam().soundInput};
  EXPECT_EQ(Run(none, {}), 0) << none.error;
  EXPECT_EQ(none.opened, std::vector<std::string>{"-"});
}

// A missing file fails to open; a folder opens on POSIX and fails at its first read (EISDIR,
// 21). Either is a line PROG: NAME: REASON and status 2, with <stdin> as the name of -.
TEST_P(ToolContract, AFileThatCannotBeReadIsNamed) {
  const struct {
    std::string argument;
    std::string said;
  } cases[] = {{"missing.lst", "missing.lst: error 2"},
               {"folder", "folder: error 21"},
               {"-", "<stdin>: error 21"}};
  for (const auto& c : cases) {
    FakeHost host;
    host.files["folder"] = {"", SIZE_MAX, 0, 21};
    host.files["-"] = {"", SIZE_MAX, 0, 21};
    EXPECT_EQ(Run(host, {c.argument}), 2) << c.argument;
    EXPECT_EQ(host.error, Name() + ": " + c.said + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolContract, testing::ValuesIn(Tools),
                         [](const testing::TestParamInfo<ToolCase>& info) {
                           return std::string(info.param.tool().name);
                         });

}  // namespace
}  // namespace hexconv
