// SPDX-License-Identifier: MIT
// The command-line rules of every tool, written once: the arguments read by a tool's table of
// options, and the help written from it.

#include "frame/options.h"

#include <algorithm>
#include <array>
#include <utility>

namespace hexconv {

namespace {

/// The two options that every tool has, and that end the reading of the command line.
constexpr std::array<OptionRow, 2> CommonRows{{
    {"help", 0, {}, "display this help and exit"},
    {"version", 0, {}, "output version information and exit"},
}};

/// Reads the arguments of one command line into `line`; false once it is wrong.
class ArgumentReader {
 public:
  ArgumentReader(std::span<const OptionRow> table, const std::vector<std::string>& arguments,
                 CommandLine& line)
      : table_(table), arguments_(arguments), line_(line) {}

  /// Reads the long option `argument`, "--name" or "--name=VALUE", and the next argument
  /// for its value where it takes one and has none after "=".
  bool Long(std::string_view argument) {
    const std::string_view body = argument.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const auto row = std::ranges::find_if(table_, [name](const OptionRow& option) {
      return !option.helpOnly && !option.name.empty() && option.name == name;
    });
    if (row == table_.end() || (row->value.empty() && equals != std::string_view::npos)) {
      return Wrong("unrecognized option '" + std::string(argument) + "'");
    }
    if (row->value.empty()) return Flag(*row);
    if (equals != std::string_view::npos) {
      return Take(*row, argument.substr(0, equals + 2), body.substr(equals + 1));
    }
    if (next_ == arguments_.size()) {
      return Wrong("option '" + std::string(argument) + "' requires an argument");
    }
    return Take(*row, argument, arguments_[next_++]);
  }

  /// Reads the short options of `argument`: "-x", "-xVALUE", "-x VALUE", or flags one after
  /// another ("-vx"), the last of which may take a value.
  bool Short(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const char letter = argument[at];
      const auto row = std::ranges::find_if(table_, [letter](const OptionRow& option) {
        return !option.helpOnly && option.letter == letter;
      });
      const std::string quoted = std::string(" -- '") + letter + "'";
      if (row == table_.end()) return Wrong("invalid option" + quoted);
      const std::string spelled = std::string("-") + letter;
      if (row->value.empty()) {
        Flag(*row);
        continue;
      }
      if (at + 1 < argument.size()) return Take(*row, spelled, argument.substr(at + 1));
      if (next_ == arguments_.size()) return Wrong("option requires an argument" + quoted);
      return Take(*row, spelled, arguments_[next_++]);
    }
    return true;
  }

  /// The index of the next argument to read, and the step past it.
  std::size_t Next() { return next_++; }
  /// Whether every argument has been read.
  bool AtEnd() const { return next_ == arguments_.size(); }

 private:
  /// Takes the flag of `row`; true, since a flag is never wrong.
  bool Flag(const OptionRow& row) {
    GivenOption& given = line_.options.emplace_back();
    given.row = Index(row);
    given.filesBefore = line_.files.size();
    return true;
  }

  /// Takes the option of `row`, written `spelled`, with `value`; false for a value it refuses.
  bool Take(const OptionRow& row, std::string_view spelled, std::string_view value) {
    const std::optional<std::uint32_t> number =
        row.read != nullptr ? row.read(value)
                            : (value.empty() ? std::nullopt : std::optional<std::uint32_t>(0));
    if (!number) {
      return Wrong("invalid " + std::string(spelled) + " '" + std::string(value) +
                   "': " + std::string(row.hint));
    }
    // Made in place, so that no string of it is made to be moved in.
    GivenOption& given = line_.options.emplace_back();
    given.row = Index(row);
    given.text = value;
    given.number = *number;
    given.filesBefore = line_.files.size();
    return true;
  }

  /// The place of `row` in the table.
  std::size_t Index(const OptionRow& row) const {
    return static_cast<std::size_t>(&row - table_.data());
  }

  bool Wrong(std::string error) {
    line_.request = CommandLine::Request::Wrong;
    line_.error = std::move(error);
    return false;
  }

  std::span<const OptionRow> table_;
  const std::vector<std::string>& arguments_;
  CommandLine& line_;
  std::size_t next_ = 0;
};

/// The widest spelling that the help sets beside its help; a wider one gets a line of its own,
/// with its help below it, as GNU argp does, so that one long option does not narrow them all.
constexpr std::size_t WidestBeside = 20;

/// How the help shows the option of `row` at the left: "  -o, --output=FILE".
std::string Spelling(const OptionRow& row) {
  std::string text = "    ";
  if (row.letter != 0) text = {' ', ' ', '-', row.letter};
  if (!row.name.empty()) {
    text += row.letter != 0 ? ", --" : "  --";
    text += row.name;
    if (!row.value.empty()) text += "=";
  } else if (!row.value.empty()) {
    text += " ";
  }
  return text + std::string(row.value);
}

/// The lines of `rows`, each help starting at `column`.
void AddHelp(std::string& text, std::span<const OptionRow> rows, std::size_t column) {
  for (const OptionRow& row : rows) {
    std::string line = Spelling(row);
    if (line.size() + 2 > column) {
      text += line + "\n";
      line.clear();
    }
    std::string_view help = row.help;
    for (std::size_t end = 0; end != std::string_view::npos; help.remove_prefix(end + 1)) {
      end = help.find('\n');
      line.resize(column, ' ');
      text += line;
      text += help.substr(0, end);
      text += '\n';
      line.clear();
    }
  }
}

}  // namespace

bool CommandLine::Has(std::size_t row) const {
  return std::ranges::any_of(options, [row](const GivenOption& given) { return given.row == row; });
}

CommandLine ReadCommandLine(std::span<const OptionRow> table,
                            const std::vector<std::string>& arguments, bool slashHelp) {
  CommandLine line;
  ArgumentReader reader(table, arguments, line);
  bool optionsEnd = false;
  bool standardInput = false;
  while (!reader.AtEnd()) {
    const std::string& argument = arguments[reader.Next()];
    if (!optionsEnd && slashHelp && argument == "/?") {
      line.request = CommandLine::Request::Help;
      return line;
    }
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      // Standard input is read once, however often it is named.
      if (argument != "-" || !std::exchange(standardInput, true)) line.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "--help" || argument == "--version") {
      line.request =
          argument == "--help" ? CommandLine::Request::Help : CommandLine::Request::Version;
      return line;
    } else if (!(argument[1] == '-' ? reader.Long(argument) : reader.Short(argument))) {
      return line;
    }
  }
  if (line.files.empty()) line.files.emplace_back("-");
  return line;
}

std::string OptionsHelp(std::span<const OptionRow> table) {
  std::size_t widest = 0;
  for (const auto rows : {table, std::span<const OptionRow>(CommonRows)}) {
    for (const OptionRow& row : rows) {
      const std::size_t width = Spelling(row).size();
      if (width <= WidestBeside) widest = std::max(widest, width);
    }
  }
  std::string text;
  AddHelp(text, table, widest + 2);
  AddHelp(text, CommonRows, widest + 2);
  return text;
}

}  // namespace hexconv
