// SPDX-License-Identifier: MIT
#include "frame/options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace hexconv {
namespace {

// An option too wide to sit beside its help gets a line of its own, and leaves the column
// where the others put it; the same option given again is kept each time, in order.
constexpr std::array<OptionRow, 3> Table{{
    {"base", 0, "ADDR", "the first address"},
    {"list-everything", 'l', {}, "list it all\nand exit"},
    {"add", 0, "TEXT", "add TEXT, as often as given"},
}};

TEST(OptionsTest, AWideSpellingPutsItsHelpBelowIt) {
  EXPECT_EQ(OptionsHelp(Table),
            "      --base=ADDR  the first address\n"
            "  -l, --list-everything\n"
            "                   list it all\n"
            "                   and exit\n"
            "      --add=TEXT   add TEXT, as often as given\n"
            "      --help       display this help and exit\n"
            "      --version    output version information and exit\n");
}

TEST(OptionsTest, AnOptionGivenAgainIsKeptEachTimeInOrder) {
  const CommandLine line = ReadCommandLine(Table, {"--add", "x@1", "-l", "--add=y,z", "f"}, false);
  ASSERT_EQ(line.request, CommandLine::Request::Run);
  ASSERT_EQ(line.options.size(), 3U);
  EXPECT_EQ(line.options[0].text, "x@1");
  EXPECT_EQ(line.options[1].row, 1U);
  EXPECT_EQ(line.options[2].text, "y,z");
  EXPECT_EQ(line.files, std::vector<std::string>{"f"});
}

}  // namespace
}  // namespace hexconv
