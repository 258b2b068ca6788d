// SPDX-License-Identifier: MIT
// The command line of lstcheck: its options, the files in turn, and where the findings go.

#include "lstcheck/lstcheck.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lstcheck/checker.h"

namespace hexconv::lstcheck {

namespace {

constexpr std::string_view Usage = "Usage: lstcheck [OPTION]... [FILE]...\n";

constexpr std::string_view Help =
    "Reads byte listings as ihexconv and srecconv read them, and warns of each line\n"
    "that does not give what it seems to: what it gives, and how to write it\n"
    "instead. With no FILE, or when FILE is -, reads standard input.\n"
    "\n"
    "      --map      print the memory that each listing fills: a line for each run\n"
    "                 of addresses, then its start address\n"
    "      --all      show every warning (else the first 10 of each kind in a file)\n"
    "  -W KIND        show the warnings of KIND, and count them in the exit status\n"
    "  -W no-KIND     show no warning of KIND, and do not count them\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Each warning is a line on standard error: FILE:LINE: warning: TEXT [KIND].\n"
    "Exit status: 0 when no file got a warning, 1 when one did, 2 when a file could\n"
    "not be read, an output not written, or the command line was wrong.\n";

/// How many warnings of one kind a file shows, without --all.
constexpr std::uint64_t MaxShown = 10;

/// The help: the text above, and the kinds of warning from their table.
std::string HelpText() {
  std::string text = std::string(Usage) + std::string(Help) + "\nKinds of warning, for -W:\n";
  for (const KindInfo& kind : Kinds) {
    std::string line = "  " + std::string(kind.name);
    line.resize(17, ' ');
    text += line + std::string(kind.summary) + (kind.shown ? "\n" : " Off by default.\n");
  }
  return text + "lstcheck(1) tells of each.\n";
}

/// What the command line asks for.
struct Options {
  enum class Action : std::uint8_t { Check, Help, Version } action = Action::Check;
  bool map = false;
  bool all = false;
  std::bitset<Kinds.size()> shown;
  std::vector<std::string> files;
  std::string error;  ///< Why the command line is wrong; empty when it is not.
};

/// Sets whether the kind that `setting` names ("KIND" or "no-KIND") is shown; false for a
/// name that is no kind.
bool SetKind(Options& options, std::string_view setting) {
  const bool on = !setting.starts_with("no-");
  if (!on) setting.remove_prefix(3);
  const auto* const kind = std::ranges::find(Kinds, setting, &KindInfo::name);
  if (kind == Kinds.end()) return false;
  options.shown.set(static_cast<std::size_t>(kind - Kinds.begin()), on);
  return true;
}

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  for (std::size_t i = 0; i < Kinds.size(); ++i) options.shown.set(i, Kinds[i].shown);
  bool optionsEnd = false;
  bool standardInput = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnd || argument == "-" || !argument.starts_with('-')) {
#ifdef _WIN32
      if (!optionsEnd && argument == "/?") {
        options.action = Options::Action::Help;
        return options;
      }
#endif
      // Standard input is read once, however often it is named.
      if (argument == "-" && std::exchange(standardInput, true)) continue;
      options.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "--help" || argument == "--version") {
      options.action = argument == "--help" ? Options::Action::Help : Options::Action::Version;
      return options;
    } else if (argument == "--map" || argument == "--all") {
      (argument == "--map" ? options.map : options.all) = true;
    } else if (argument.starts_with("-W")) {
      if (argument == "-W" && i + 1 == arguments.size()) {
        options.error = "option requires an argument -- 'W'";
        return options;
      }
      const std::string setting = argument == "-W" ? arguments[++i] : argument.substr(2);
      if (!SetKind(options, setting)) {
        options.error = "no kind of warning is called '" + setting + "'";
        return options;
      }
    } else {
      options.error = "unrecognized option '" + argument + "'";
      return options;
    }
  }
  if (options.files.empty()) options.files.emplace_back("-");
  return options;
}

/// The findings of one file after another as lines of standard error, gathered into large
/// writes: those of the kinds shown, and of each kind the first MaxShown unless all are asked
/// for, then a note of how many more there were.
class ErrorLines final : public WarningSink {
 public:
  ErrorLines(Host& host, const Options& options) : host_(host), options_(options) {}

  void StartFile(std::string name) {
    name_ = std::move(name);
    warnings_ = 0;
    counts_.fill(0);
  }

  void Warn(const Warning& warning) override {
    const auto kind = static_cast<std::size_t>(warning.kind);
    if (!options_.shown[kind]) return;
    ++warnings_;
    if (++counts_[kind] > MaxShown && !options_.all) return;
    pending_ += name_ + ":" + std::to_string(warning.line) + ": warning: " + warning.text + " [" +
                std::string(Kinds[kind].name) + "]\n";
    if (pending_.size() >= 1 << 16) Flush();
  }

  /// After the findings of a file: the notes of the warnings that were not shown.
  void EndFile() {
    for (std::size_t kind = 0; kind < Kinds.size(); ++kind) {
      if (counts_[kind] <= MaxShown || options_.all) continue;
      pending_ += name_ + ": note: " + std::to_string(counts_[kind] - MaxShown) + " more [" +
                  std::string(Kinds[kind].name) + "] warnings not shown; --all shows them\n";
    }
    Flush();
  }

  /// A line of lstcheck's own about `what`, after the findings so far.
  void Say(std::string_view what, std::string_view reason) {
    pending_ += "lstcheck: ";
    pending_ += what;
    pending_ += ": ";
    pending_ += reason;
    pending_ += "\n";
    Flush();
  }

  void Flush() {
    if (!pending_.empty() && host_.WriteError(pending_) != 0) failed_ = true;
    pending_.clear();
  }

  std::uint64_t Warnings() const { return warnings_; }
  bool Failed() const { return failed_; }

 private:
  Host& host_;
  const Options& options_;
  std::string name_;
  std::string pending_;
  std::uint64_t warnings_ = 0;
  std::array<std::uint64_t, Kinds.size()> counts_{};
  bool failed_ = false;
};

/// Writes the help or the version to standard output: 0, or 2 after a report of the failure.
int WriteInformation(Host& host, std::string_view text) {
  const int code = host.WriteOutput(text);
  if (code == 0) return 0;
  host.WriteError("lstcheck: standard output: " + host.Describe(code) + "\n");
  return 2;
}

int CheckFiles(Host& host, const Options& options) {
  ErrorLines errors(host, options);
  // The checker holds a table of every address, too large for a stack.
  const auto checker = std::make_unique<ListingChecker>(errors);
  int status = 0;
  for (const std::string& file : options.files) {
    std::string name = file;
    if (file == "-") name = "<stdin>";
    std::string reason;
    const std::unique_ptr<InputFile> input = host.Open(file, reason);
    if (!input) {
      errors.Say(name, reason);
      status = 2;
      continue;
    }
    errors.StartFile(name);
    const ListingChecker::Outcome outcome = checker->Check(*input);
    if (!outcome.read) {
      errors.Say(name, host.Describe(outcome.code));
      status = 2;
      continue;
    }
    errors.EndFile();
    if (errors.Warnings() > 0) status = std::max(status, 1);
    if (options.map) {
      std::string text = checker->Map().Text();
      if (options.files.size() > 1) text.insert(0, name + ":\n");
      if (const int code = host.WriteOutput(text); code != 0) {
        errors.Say("standard output", host.Describe(code));
        return 2;
      }
    }
  }
  errors.Flush();
  return errors.Failed() ? 2 : status;
}

}  // namespace

int RunLstcheck(Host& host) {
  const Options options = ParseOptions(host.Arguments());
  if (!options.error.empty()) {
    host.WriteError("lstcheck: " + options.error + "\n" + std::string(Usage) +
                    "Try 'lstcheck --help' for more information.\n");
    return 2;
  }
  if (options.action == Options::Action::Help) return WriteInformation(host, HelpText());
  if (options.action == Options::Action::Version) {
    return WriteInformation(host, "lstcheck (hexconv) " HEXCONV_VERSION "\n");
  }
  return CheckFiles(host, options);
}

}  // namespace hexconv::lstcheck
