// SPDX-License-Identifier: MIT
// The command line of lstcheck: its options, the files in turn, and where the findings go.

#include "lstcheck/lstcheck.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/tool.h"
#include "lstcheck/checker.h"

namespace hexconv::lstcheck {

namespace {

/// The options, each row's place in the table named, for the tool's work to find it.
enum Row : std::size_t { MapRow, AllRow, KindRow };

/// The kind of warning that `setting` names, "KIND" or "no-KIND": its place in Kinds, twice,
/// and 1 more for "no-".
std::optional<std::uint32_t> ReadKindSetting(std::string_view setting) {
  const bool off = setting.starts_with("no-");
  if (off) setting.remove_prefix(3);
  const auto* const kind = std::ranges::find(Kinds, setting, &KindInfo::name);
  if (kind == Kinds.end()) return std::nullopt;
  return static_cast<std::uint32_t>(kind - Kinds.begin()) * 2 + (off ? 1 : 0);
}

constexpr std::array<OptionRow, 4> Options{{
    {"map",
     0,
     {},
     "print the memory that each listing fills: a line for each run\nof addresses, then its start "
     "address"},
    {"all", 0, {}, "show every warning (else the first 10 of each kind in a file)"},
    {{},
     'W',
     "KIND",
     "show the warnings of KIND, and count them in the exit status",
     ReadKindSetting,
     "give a kind of warning that --help lists, or no- before one"},
    {{}, 'W', "no-KIND", "show no warning of KIND, and do not count them", nullptr, {}, true},
}};

/// The kinds of warning, from their table, after the rest of the help.
std::string KindsHelp() {
  std::string text = "\nKinds of warning, for -W:\n";
  for (const KindInfo& kind : Kinds) {
    std::string line = "  " + std::string(kind.name);
    line.resize(17, ' ');
    text += line + std::string(kind.summary) + (kind.shown ? "\n" : " Off by default.\n");
  }
  return text + ManualPage("lstcheck") + " tells of each.\n";
}

/// How many warnings of one kind a file shows, without --all.
constexpr std::uint64_t MaxShown = 10;

/// What the command line asks for.
struct Choices {
  bool map = false;
  bool all = false;
  std::bitset<Kinds.size()> shown;
};

Choices ReadChoices(const CommandLine& line) {
  Choices choices;
  for (std::size_t i = 0; i < Kinds.size(); ++i) choices.shown.set(i, Kinds[i].shown);
  choices.map = line.Has(MapRow);
  choices.all = line.Has(AllRow);
  for (const GivenOption& given : line.options) {
    if (given.row == KindRow) choices.shown.set(given.number / 2, given.number % 2 == 0);
  }
  return choices;
}

/// Standard error as lstcheck writes it, gathered into large writes: the findings of one
/// file after another, those of the kinds shown and of each kind the first MaxShown unless all
/// are asked for, then a note of how many more there were; and lstcheck's own lines between.
class StandardErrorLines final : public WarningSink {
 public:
  StandardErrorLines(const ToolRun& run, const Choices& choices) : run_(run), choices_(choices) {}

  void StartFile(std::string name) {
    name_ = std::move(name);
    warnings_ = 0;
    counts_.fill(0);
  }

  void Warn(const Warning& warning) override {
    const auto kind = static_cast<std::size_t>(warning.kind);
    if (!choices_.shown[kind]) return;
    ++warnings_;
    if (++counts_[kind] > MaxShown && !choices_.all) return;
    pending_ += name_ + ":" + std::to_string(warning.line) + ": warning: " + warning.text + " [" +
                std::string(Kinds[kind].name) + "]\n";
    if (pending_.size() >= 1 << 16) Flush();
  }

  bool Shown(Kind kind) const override { return choices_.shown[static_cast<std::size_t>(kind)]; }

  bool NeedsText(Kind kind) const override {
    const auto index = static_cast<std::size_t>(kind);
    return choices_.shown[index] && (choices_.all || counts_[index] < MaxShown);
  }

  /// After the findings of a file: the notes of the warnings that were not shown.
  void EndFile() {
    for (std::size_t kind = 0; kind < Kinds.size(); ++kind) {
      if (counts_[kind] <= MaxShown || choices_.all) continue;
      pending_ += name_ + ": note: " + std::to_string(counts_[kind] - MaxShown) + " more [" +
                  std::string(Kinds[kind].name) + "] warnings not shown; --all shows them\n";
    }
    Flush();
  }

  /// A line of lstcheck's own about `what`, after the findings so far.
  void Say(std::string_view what, std::string_view reason) {
    pending_ += run_.Said(what, reason);
    Flush();
  }

  void Flush() {
    if (!pending_.empty() && run_.host.WriteError(pending_) != 0) failed_ = true;
    pending_.clear();
  }

  std::uint64_t Warnings() const { return warnings_; }
  bool Failed() const { return failed_; }

 private:
  const ToolRun& run_;
  const Choices& choices_;
  std::string name_;
  std::string pending_;
  std::uint64_t warnings_ = 0;
  std::array<std::uint64_t, Kinds.size()> counts_{};
  bool failed_ = false;
};

int CheckFiles(ToolRun& run) {
  Host& host = run.host;
  const Choices choices = ReadChoices(run.line);
  StandardErrorLines errors(run, choices);
  // The checker holds a table of every address, too large for a stack.
  const auto checker = std::make_unique<ListingChecker>(errors);
  int status = 0;
  for (const NamedFile file : EachFile(host, run.line.files)) {
    if (!file.input) {
      errors.Say(file.name, file.reason);
      status = 2;
      continue;
    }
    errors.StartFile(file.name);
    const FileRead outcome = checker->Check(*file.input);
    if (!outcome.read) {
      errors.Say(file.name, host.Describe(outcome.code));
      status = 2;
      continue;
    }
    errors.EndFile();
    if (errors.Warnings() > 0) status = std::max(status, 1);
    if (choices.map) {
      std::string text = checker->Map().Text();
      if (run.line.files.size() > 1) text.insert(0, file.name + ":\n");
      if (const int code = host.WriteOutput(text); code != 0) {
        errors.Say("standard output", host.Describe(code));
        return 2;
      }
    }
  }
  errors.Flush();
  return errors.Failed() ? 2 : status;
}

constexpr Tool Lstcheck{
    "lstcheck",
    Options,
    "Reads byte listings as ihexconv and srecconv read them, and warns of each line\n"
    "that does not give what it seems to: what it gives, and how to write it\n"
    "instead. With no FILE, or when FILE is -, reads standard input.\n",
    "Each warning is a line on standard error: FILE:LINE: warning: TEXT [KIND].\n"
    "Exit status: 0 when no file got a warning, 1 when one did, 2 when a file could\n"
    "not be read, an output not written, or the command line was wrong.\n",
    KindsHelp,
    CheckFiles};

}  // namespace

const Tool& LstcheckTool() { return Lstcheck; }

}  // namespace hexconv::lstcheck
