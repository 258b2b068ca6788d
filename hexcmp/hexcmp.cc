// SPDX-License-Identifier: MIT
// The command line of hexcmp: its options, the files read whole in turn, and the report that
// their number asks for.

#include "hexcmp/hexcmp.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/check_text.h"
#include "checksum/checksum.h"
#include "frame/values.h"
#include "hexcmp/compare.h"
#include "hexcmp/file_loader.h"

namespace hexconv::hexcmp {

namespace {

/// The place of each option's row in the table.
enum Row : std::size_t { Binary, Fill, Range, Sum, Check, All, List, Quiet };

/// A range, checked here and read again by ReadRange where it is used.
std::optional<std::uint32_t> RangeValue(std::string_view text) {
  // The parsed range is only tested here and then dropped, so that a bad --range is refused with
  // the row's own hint like any other bad value.
  if (!ReadRange(text)) return std::nullopt;
  // The 0 says no more than that the text is valid: Compare takes the range from the option's
  // text, not from its number.
  return 0;
}

// The rows must stand in the order of Row, since Compare casts a given option's row number
// straight to that enum. "sum" and "check" have no reader function here; Compare parses their text
// itself and words their errors.
constexpr std::array<OptionRow, 8> Table{{
    {"binary", 0, "ADDR",
     "read the files after it as raw images, each at ADDR\n"
     "(1 to 8 hex digits, such as E000 or 0xE000)",
     AddressValue<8>, AddressHint},
    {"fill", 0, "BYTE",
     "compare an address that a file does not have as\n"
     "BYTE; for one file, the byte of the gaps in its\n"
     "sums (default FF)",
     ByteValue, ByteHint},
    {"range", 0, "FIRST-LAST",
     "compare only these addresses (E000-FFFF); for one\n"
     "file, the sums are taken over them",
     RangeValue, "give two addresses in hex, the first not above the second: E000-FFFF"},
    {"sum", 0, "NAME[,NAME]...",
     "the sums of one file (default sum16,crc32); see\n"
     "romimage --list-checksums for the names",
     nullptr, "give names of checksums, such as sum16,crc32"},
    {"check", 0, "CHECK",
     "check the checksum that each file stores, as\n"
     "NAME@ADDR[,be|le][,FIRST-LAST][,to=VALUE] says, as\n"
     "romimage --checksum writes it",
     nullptr, "give NAME@ADDR, such as crc32@FFFC,le,E000-FFFB"},
    {"all", 0, {}, "show every run, not the first 10 of each kind"},
    {"list",
     0,
     {},
     "print instead every address that differs, one a\n"
     "line: ADDR AA BB, -- for a byte that a file lacks"},
    {"quiet", 's', {}, "print nothing: the exit status says the outcome"},
}};

/// Standard output, in large writes; the first failure is kept and nothing goes after it.
class Output final : public TextSink {
 public:
  Output(Host& host, bool quiet) : host_(host), quiet_(quiet) {}
  // Quiet drops the text before it is stored, so with --quiet nothing is written and no write can
  // fail, while the comparison still runs for its exit status.
  void Put(std::string_view text) override {
    if (quiet_) return;
    text_ += text;
    if (text_.size() >= (std::size_t{1} << 16)) Flush();
  }
  // The text is cleared even when the write failed or was skipped; otherwise the buffer would grow
  // for the rest of a long report that can no longer go out.
  void Flush() {
    if (failure_ == 0 && !text_.empty()) failure_ = host_.WriteOutput(text_);
    text_.clear();
  }
  int Failure() const { return failure_; }

 private:
  Host& host_;
  bool quiet_;
  std::string text_;
  int failure_ = 0;
};

/// The algorithms that --sum names, or the default; nothing, with `error` set, for a wrong one.
std::optional<std::vector<checksum::Algorithm>> Sums(std::string_view names, std::string& error) {
  std::vector<checksum::Algorithm> sums;
  // The bound is <= so that an empty last name is looked up too: "sum16," has size 6, and after
  // its comma `at` is 6, which gives one more, empty name. For "sum16,crc32" the names start at 0
  // and 6, and `at` then becomes 12, past the size of 11.
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t comma = names.find(',', at);
    if (comma == std::string_view::npos) comma = names.size();
    const auto algorithm = checksum::FindAlgorithm(names.substr(at, comma - at), error);
    if (!algorithm) return std::nullopt;
    sums.push_back(*algorithm);
    at = comma + 1;
  }
  return sums;
}

/// The file's message of a fault: "FILE:LINE: error: TEXT", or "FILE: error: TEXT".
std::string FaultLine(const std::string& name, const LoadVerdict& verdict) {
  std::string line = name;
  // An `if`, not a `?:` whose one side builds a string: that string's cleanup is no branch.
  if (verdict.line > 0) line += ":" + std::to_string(verdict.line);
  return line + ": error: " + verdict.text + "\n";
}

// Works in stages: the options, the sum names, every file, then the report. A stage that fails
// returns 2 through its own message, and as the report starts last, a failure before it leaves
// standard output empty.
int Compare(ToolRun& run) {
  Host& host = run.host;
  CompareOptions options;
  std::string sumNames = "sum16,crc32";
  bool quiet = false;
  std::vector<checksum::Check> checks;
  // Each file's --binary address, by the options before it.
  std::vector<std::optional<std::uint32_t>> binaryAt(run.line.files.size());
  for (const GivenOption& given : run.line.options) {
    switch (static_cast<Row>(given.row)) {
      case Binary:
        // Fills to the end of the list, so a later --binary overwrites what an earlier one set for
        // the files after it. With `a --binary 0 b --binary E000 c`, the first sets b and c to 0,
        // the second sets c to E000, and a stays without an address and is told by its content.
        for (std::size_t f = given.filesBefore; f < binaryAt.size(); ++f)
          binaryAt[f] = given.number;
        break;
      case Fill:
        options.fill = static_cast<std::uint8_t>(given.number);
        break;
      case Range:
        options.range = ReadRange(given.text);
        break;
      case Sum:
        // The last --sum replaces those before it, and only that one is looked up after the loop.
        sumNames = given.text;
        break;
      case Check: {
        std::string error;
        std::optional<checksum::Check> check = checksum::ReadCheck(given.text, error, 8);
        if (!check) return run.Wrong("invalid --check '" + given.text + "': " + error);
        // Checks add up, unlike --sum and --range: each one given is run on each file.
        checks.push_back(std::move(*check));
        break;
      }
      case All:
        options.all = true;
        break;
      case List:
        options.list = true;
        break;
      case Quiet:
        quiet = true;
        break;
    }
  }
  std::string error;
  // Looked up whatever the number of files, so a wrong name is an error even where two or more
  // files are compared and no sums are printed.
  const auto sums = Sums(sumNames, error);
  if (!sums) return run.Wrong("invalid --sum '" + sumNames + "': " + error);

  // Each LoadedFile has its own allocation because `files` keeps plain pointers to them, which
  // must stay valid while this vector grows and until the last check is done.
  std::vector<std::unique_ptr<LoadedFile>> loaded;
  std::vector<NamedImage> files;
  std::size_t index = 0;
  for (const NamedFile file : EachFile(host, run.line.files)) {
    if (!file.input) return run.Say(file.name, file.reason);
    auto into = std::make_unique<LoadedFile>();
    // `index` keeps step with the loop because a file that cannot be opened ends the run instead
    // of being skipped.
    const LoadVerdict verdict = LoadFile(*file.input, binaryAt[index++], *into);
    switch (verdict.kind) {
      case LoadVerdict::Kind::ReadFailed:
        return run.Say(file.name, host.Describe(verdict.code));
      case LoadVerdict::Kind::Fault:
        host.WriteError(FaultLine(file.name, verdict));
        return 2;
      case LoadVerdict::Kind::Read:
        break;
    }
    // The pointer is taken before the next line moves `into` away and leaves it null.
    files.push_back({file.name, into.get()});
    loaded.push_back(std::move(into));
  }

  Output out(host, quiet);
  bool differ = false;
  if (files.size() == 1) {
    Summarize(files[0], *sums, options, out);
  } else if (files.size() == 2) {
    differ = CompareTwo(files[0], files[1], options, out);
  } else {
    differ = CompareMany(files, options, out);
  }
  for (const checksum::Check& check : checks) {
    // CheckStored stands left of the || so that it runs, and prints its line, even when a
    // difference is already known.
    for (const NamedImage& file : files) differ = !CheckStored(file, check, options, out) || differ;
  }
  // The last text, shorter than one large write, is still in the buffer; Failure() tells the whole
  // story only after this.
  out.Flush();
  if (out.Failure() != 0) return run.Say("standard output", host.Describe(out.Failure()));
  return differ ? 1 : 0;
}

constexpr Tool Hexcmp{
    "hexcmp",
    Table,
    "Compares listings, Intel HEX and S-record files and raw images by address:\n"
    "a chip's dump with its image, or many reads of one chip. Each FILE's kind is\n"
    "told from its content; --binary ADDR makes the files after it raw images.\n"
    "One FILE: its runs, gaps, start address and sums. Two: each run of addresses\n"
    "whose bytes differ, with the bits that flipped, and each run that only one has.\n"
    "Three or more: each address where they do not all agree, and the majority.\n",
    "Hex files are read strictly: the first fault is a line FILE:LINE: error: TEXT\n"
    "on standard error. Exit status: 0 when the files are the same and every check\n"
    "is ok, 1 when they differ or a check is wrong, 2 when a file could not be read\n"
    "or is not sound, the report could not be written or the command line was wrong.\n",
    nullptr,
    Compare};

}  // namespace

const Tool& HexcmpTool() { return Hexcmp; }

}  // namespace hexconv::hexcmp
