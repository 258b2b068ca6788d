// SPDX-License-Identifier: MIT
// The command line of hexlist: its options, the files in turn, and where the errors go.

#include "hexlist/hexlist.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/tool.h"
#include "hexfile/hex_file_reader.h"
#include "hexlist/held_input.h"
#include "hexlist/listing_output.h"

namespace hexconv::hexlist {

namespace {

/// The one option, whose row is the table's first.
constexpr std::array<OptionRow, 1> Options{{BinaryOption}};

/// The most bytes of a file that cannot be read twice (a pipe) that are held in memory while it
/// is checked: far more than any hex file of a 16-bit machine.
constexpr std::size_t MaxHeld = std::size_t{64} << 20;

/// Writes the listing of the files in turn. Each file is read whole, its listing dropped, before
/// any of it goes out, then read again for the listing: a fault leaves no half of a file's
/// listing that a converter down a pipeline would take for all of it.
int ListFiles(ToolRun& run) {
  Host& host = run.host;
  std::optional<std::uint32_t> binary;
  if (!run.line.options.empty()) binary = run.line.options.back().number;
  // The listing's buffer and the reader's blocks are too large for a stack.
  const auto listing = std::make_unique<ListingOutput>(host);
  const auto reader = std::make_unique<HexFileReader>(*listing);
  // The listing of the files before a fault stays: it goes out before the message.
  const auto stop = [&](const std::string& message, int status) {
    listing->Resume();
    listing->Flush();
    host.WriteError(message);
    if (listing->Failure() != 0)
      return run.Say("standard output", host.Describe(listing->Failure()));
    return status;
  };
  std::uint32_t address = binary.value_or(0);
  for (const NamedFile file : EachFile(host, run.line.files)) {
    if (!file.input) return stop(run.Said(file.name, file.reason), 2);
    const bool again = file.input->Rewind();
    HeldInput held(*file.input, MaxHeld);
    InputFile& input = again ? *file.input : static_cast<InputFile&>(held);
    const auto read = [&](std::uint32_t& at) {
      return binary ? reader->ReadBinary(input, at) : reader->Read(input, file.name);
    };
    listing->Mute();
    std::uint32_t checked = address;
    FileVerdict outcome = read(checked);
    if (held.Overflowed()) {
      return stop(run.Said(file.name, "more than " + std::to_string(MaxHeld >> 20) +
                                          " MiB, the most that is held to check it before its "
                                          "listing goes out; give it by name"),
                  2);
    }
    if (outcome.kind == FileVerdict::Kind::Read) {
      listing->Resume();
      if (!input.Rewind()) return stop(run.Said(file.name, "it cannot be read again"), 2);
      outcome = read(address);
    }
    if (listing->Failure() != 0) return stop("", 2);
    switch (outcome.kind) {
      case FileVerdict::Kind::ReadFailed:
        return stop(run.Said(file.name, host.Describe(outcome.code)), 2);
      case FileVerdict::Kind::Fault: {
        std::string where = file.name;
        if (outcome.line > 0) where += ":" + std::to_string(outcome.line);
        return stop(where + ": error: " + outcome.text + "\n", 1);
      }
      case FileVerdict::Kind::Read:
        break;
    }
  }
  listing->Finish();
  return listing->Failure() != 0 ? stop("", 2) : 0;
}

constexpr Tool Hexlist{
    "hexlist",
    Options,
    "Reads Intel HEX or S-record files, strictly, and writes the byte listing that\n"
    "holds exactly their data, for ihexconv, srecconv and lstcheck to read.\n"
    "With no FILE, or when FILE is -, reads standard input; several files give one\n"
    "listing.\n",
    "Each file is checked whole before any of its listing is written. The first\n"
    "fault ends the run: a line FILE:LINE: error: TEXT on standard error, and none\n"
    "of that file's listing. Exit status: 0 when every file was read, 1 when one\n"
    "is not a sound hex file, 2 when a file could not be read, the listing could\n"
    "not be written or the command line was wrong.\n",
    nullptr,
    ListFiles};

}  // namespace

const Tool& HexlistTool() { return Hexlist; }

}  // namespace hexconv::hexlist
