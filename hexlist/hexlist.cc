// SPDX-License-Identifier: MIT
// The command line of hexlist: its options, the files in turn, and where the errors go.

#include "hexlist/hexlist.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hex.h"
#include "hexlist/hex_file_reader.h"
#include "hexlist/listing_output.h"

namespace hexconv::hexlist {

namespace {

constexpr std::string_view Usage = "Usage: hexlist [OPTION]... [FILE]...\n";

constexpr std::string_view Help =
    "Reads Intel HEX or S-record files, strictly, and writes the byte listing that holds\n"
    "exactly their data, for ihexconv, srecconv and lstcheck to read.\n"
    "With no FILE, or when FILE is -, reads standard input; several files give one listing.\n"
    "\n"
    "      --binary ADDR  read the files as raw bytes, the first loaded at ADDR (1 to 4 hex\n"
    "                     digits) and each next one right after it\n"
    "      --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "The first fault in a file ends the run: a line FILE:LINE: error: TEXT on standard error.\n"
    "Exit status: 0 when every file was read, 1 when one is not a sound hex file, 2 when a\n"
    "file could not be read, the listing could not be written or the command line was wrong.\n";

/// The address of --binary: one to four hex digits, as an origin line of a listing has them.
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint32_t address = 0;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!IsHexDigit(byte)) return std::nullopt;
    address = address << 4 | HexDigitValue(byte);
  }
  return address;
}

/// A line of hexlist's own about `what`: a file, or standard output.
std::string Said(std::string_view what, std::string_view reason) {
  std::string line = "hexlist: ";
  line += what;
  line += ": ";
  line += reason;
  line += "\n";
  return line;
}

/// Writes the help or the version to standard output: 0, or 2 after a report of the failure.
int Tell(Host& host, const std::string& text) {
  const int code = host.WriteOutput(text);
  if (code == 0) return 0;
  host.WriteError(Said("standard output", host.Describe(code)));
  return 2;
}

/// What the command line asks for.
struct Command {
  std::vector<std::string> files;
  std::optional<std::uint32_t> binary;  // the load address of the first binary
};

/// Says why the command line is wrong, as GNU tools do, and gives the status for it.
int Wrong(Host& host, const std::string& why) {
  host.WriteError("hexlist: " + why + "\n" + std::string(Usage) +
                  "Try 'hexlist --help' for more information.\n");
  return 2;
}

/// Reads the arguments into `command`; returns an exit status when the run ends here.
std::optional<int> ReadArguments(Host& host, Command& command) {
  const std::vector<std::string> arguments = host.Arguments();
  bool options = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options || argument.size() < 2 || argument[0] != '-') {
      command.files.push_back(argument);
    } else if (argument == "--") {
      options = false;
    } else if (argument == "--help") {
      return Tell(host, std::string(Usage) + std::string(Help));
    } else if (argument == "--version") {
      return Tell(host, "hexlist (hexconv) " HEXCONV_VERSION "\n");
    } else if (argument == "--binary" || argument.starts_with("--binary=")) {
      std::string value;
      if (argument != "--binary") {
        value = argument.substr(9);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return Wrong(host, "option '--binary' requires an argument");
      }
      command.binary = ParseAddress(value);
      if (!command.binary) {
        return Wrong(host, "invalid load address '" + value + "': give 1 to 4 hex digits");
      }
    } else {
      return Wrong(host, "unrecognized option '" + argument + "'");
    }
  }
  if (command.files.empty()) command.files.emplace_back("-");
  return std::nullopt;
}

}  // namespace

int RunHexlist(Host& host) {
  Command command;
  if (const std::optional<int> status = ReadArguments(host, command)) return *status;

  // The listing's buffer and the reader's blocks are too large for a stack.
  const auto listing = std::make_unique<ListingOutput>(host);
  const auto reader = std::make_unique<HexFileReader>(*listing);
  // What was written before an error stays: the listing goes out before the message.
  const auto stop = [&](const std::string& message, int status) {
    listing->Flush();
    host.WriteError(message);
    if (listing->Failure() != 0) {
      host.WriteError(Said("standard output", host.Describe(listing->Failure())));
      return 2;
    }
    return status;
  };
  std::uint32_t address = command.binary.value_or(0);
  for (const std::string& file : command.files) {
    const std::string name = file == "-" ? "<stdin>" : file;
    std::string reason;
    const std::unique_ptr<InputFile> input = host.Open(file, reason);
    if (!input) return stop(Said(name, reason), 2);
    const FileVerdict outcome =
        command.binary ? reader->ReadBinary(*input, address) : reader->Read(*input);
    if (listing->Failure() != 0) return stop("", 2);
    switch (outcome.kind) {
      case FileVerdict::Kind::ReadFailed:
        return stop(Said(name, host.Describe(outcome.code)), 2);
      case FileVerdict::Kind::Fault:
        return stop(name + (outcome.line > 0 ? ":" + std::to_string(outcome.line) : "") +
                        ": error: " + outcome.text + "\n",
                    1);
      case FileVerdict::Kind::Read:
        break;
    }
  }
  listing->Finish();
  return listing->Failure() != 0 ? stop("", 2) : 0;
}

}  // namespace hexconv::hexlist
