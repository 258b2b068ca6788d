// SPDX-License-Identifier: MIT
// The command line of lstcheck: its options, the files in turn, and where the findings go.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lstcheck/checker.h"
#include "lstcheck/lstcheck.h"

namespace hexconv::lstcheck {

namespace {

constexpr std::string_view Usage = "Usage: lstcheck [OPTION]... [FILE]...\n";

constexpr std::string_view Help =
    "Reads byte listings as ihexconv and srecconv read them, and warns of each line that\n"
    "does not give what it seems to: what it gives, and how to write it instead.\n"
    "With no FILE, or when FILE is -, reads standard input.\n"
    "\n"
    "      --map      print the memory that each listing fills: a line for each run of\n"
    "                 addresses, then its start address\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Each warning is a line on standard error: FILE:LINE: warning: TEXT [KIND].\n"
    "Exit status: 0 when no file got a warning, 1 when one did, 2 when a file could not\n"
    "be read or the command line was wrong.\n";

/// The findings of one file after another as lines of standard error, gathered into large
/// writes.
class ErrorLines final : public WarningSink {
 public:
  explicit ErrorLines(Host& host) : host_(host) {}

  void StartFile(std::string name) {
    name_ = std::move(name);
    warnings_ = 0;
  }

  void Warn(const Warning& warning) override {
    ++warnings_;
    pending_ += name_ + ":" + std::to_string(warning.line) + ": warning: " + warning.text + " [" +
                std::string(warning.kind) + "]\n";
    if (pending_.size() >= 1 << 16) Flush();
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
  std::string name_;
  std::string pending_;
  std::uint64_t warnings_ = 0;
  bool failed_ = false;
};

}  // namespace

int RunLstcheck(Host& host) {
  bool map = false;
  std::vector<std::string> files;
  bool options = true;
  for (std::string& argument : host.Arguments()) {
    if (options && argument == "--") {
      options = false;
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--help") {
        const std::string text = std::string(Usage) + std::string(Help);
        return host.WriteOutput(text) == 0 ? 0 : 2;
      }
      if (argument == "--version") {
        return host.WriteOutput("lstcheck (hexconv) " HEXCONV_VERSION "\n") == 0 ? 0 : 2;
      }
      if (argument != "--map") {
        host.WriteError("lstcheck: unrecognized option '" + argument + "'\n" + std::string(Usage) +
                        "Try 'lstcheck --help' for more information.\n");
        return 2;
      }
      map = true;
    } else {
      files.push_back(std::move(argument));
    }
  }
  if (files.empty()) files.emplace_back("-");

  ErrorLines errors(host);
  // The checker holds a table of every address, too large for a stack.
  const auto checker = std::make_unique<ListingChecker>(errors);
  int status = 0;
  for (const std::string& file : files) {
    const std::string name = file == "-" ? "<stdin>" : file;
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
    errors.Flush();
    if (errors.Warnings() > 0) status = std::max(status, 1);
    if (map) {
      const std::string text = (files.size() > 1 ? name + ":\n" : "") + checker->Map().Text();
      if (const int code = host.WriteOutput(text); code != 0) {
        errors.Say("standard output", host.Describe(code));
        return 2;
      }
    }
  }
  errors.Flush();
  return errors.Failed() ? 2 : status;
}

}  // namespace hexconv::lstcheck
