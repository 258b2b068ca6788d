// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hexconv {

/// How an option's value is read: its number, or nothing for text that is not one it takes.
using ValueReader = std::optional<std::uint32_t> (*)(std::string_view text);

/// One option of a tool, as its table declares it: the command line is read by these rows and
/// the help is written from them.
struct OptionRow {
  std::string_view name;       ///< The long name, without "--"; empty for a short one alone.
  char letter = 0;             ///< The short letter, or 0 for none.
  std::string_view value;      ///< The value's name in the help; empty for a flag.
  std::string_view help;       ///< The help, lines apart at '\n', each within the column.
  ValueReader read = nullptr;  ///< Reads the value; nullptr takes any text but the empty one.
  std::string_view hint = {};  ///< What to give instead of a value that `read` refuses.
  bool helpOnly = false;       ///< Only another form in the help of the row before.
};

/// An option as the command line gives it: its row, its value's text and number.
struct GivenOption {
  std::size_t row = 0;  ///< The index of its row in the table.
  std::string text;     ///< The value as written; empty for a flag.
  std::uint32_t number = 0;
  std::size_t filesBefore = 0;  ///< How many files the command line names before it.
};

/// What a command line says, read by a tool's table.
struct CommandLine {
  enum class Request : std::uint8_t { Run, Help, Version, Wrong };
  Request request = Request::Run;
  std::vector<GivenOption> options;  ///< In the order given.
  /// The files in order, "-" for standard input named once however often it is given, and
  /// "-" alone when none is given.
  std::vector<std::string> files;
  std::string error;  ///< For Wrong: why, as a line of its own without "PROG: ".

  /// Whether the flag or option of `row` is given at all.
  bool Has(std::size_t row) const;
};

/// Reads `arguments` by `table` as GNU getopt_long does: "--name VALUE", "--name=VALUE",
/// "-x VALUE", "-xVALUE", flags bundled ("-vx"), "--" before files only; "--help" and
/// "--version" end the reading, and so does "/?" before "--" where `slashHelp` (Windows).
CommandLine ReadCommandLine(std::span<const OptionRow> table,
                            const std::vector<std::string>& arguments, bool slashHelp);

/// The help's lines for the options of `table`, --help and --version after them, each option
/// at the left and its help in one column a little right of the widest; an option too wide
/// for that (over 20 columns) on a line of its own, its help below.
std::string OptionsHelp(std::span<const OptionRow> table);

}  // namespace hexconv
