// SPDX-License-Identifier: MIT
// The tests' window on the catalogue, for checking it against independent tools: the values
// of the named algorithms over a file's bytes.
//
// Usage: checksum_values NAME... <BYTES   NAME: a name, a crc: form, or balance:NAME:TT for
// the byte that, after the bytes read, gives NAME the value TT. One line for each NAME: its
// value in hex, "odd" for a word sum of an odd number of bytes, "none" when no byte balances.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum.h"

namespace {

using hexconv::checksum::Algorithm;

/// The bytes of standard input (a POSIX one, where text and binary are the same); nothing
/// when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadInput() {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> block(65536);
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), stdin)) > 0) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
  }
  if (std::ferror(stdin) != 0) return std::nullopt;
  return bytes;
}

/// Writes `text` to standard error; 2, the status of a run that failed (3 when even that
/// could not be written).
int Fail(const std::string& text) {
  return std::fputs(("checksum_values: " + text + "\n").c_str(), stderr) < 0 ? 3 : 2;
}

/// The line for one argument; nothing, with `error` set, for a name that is not one.
std::optional<std::string> Line(std::string_view argument, std::span<const std::uint8_t> bytes,
                                std::string& error) {
  constexpr std::string_view Balance = "balance:";
  const bool balance = argument.starts_with(Balance);
  std::string_view name = argument;
  std::string_view target;
  if (balance) {
    name = argument.substr(Balance.size(), argument.rfind(':') - Balance.size());
    target = argument.substr(argument.rfind(':') + 1);
  }
  const std::optional<Algorithm> algorithm = hexconv::checksum::FindAlgorithm(name, error);
  if (!algorithm) return std::nullopt;
  if (!balance) {
    const std::optional<hexconv::checksum::Value> value =
        hexconv::checksum::Compute(*algorithm, bytes);
    return value ? hexconv::checksum::HexText(*value) : "odd";
  }
  const auto to = static_cast<std::uint8_t>(std::stoul(std::string(target), nullptr, 16));
  const std::optional<std::uint8_t> byte =
      hexconv::checksum::BalanceByte(*algorithm, bytes, {}, to);
  return byte ? hexconv::checksum::HexText({*byte, 1}) : "none";
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
  const std::optional<std::vector<std::uint8_t>> bytes = ReadInput();
  if (!bytes) return Fail("cannot read standard input");
  std::string text;
  for (const char* argument : arguments.subspan(1)) {
    std::string error;
    const std::optional<std::string> line = Line(argument, *bytes, error);
    if (!line) return Fail(error);
    text += *line + "\n";
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : Fail("cannot write standard output");
}
