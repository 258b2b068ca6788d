// SPDX-License-Identifier: MIT
// The text of a checksum stored in an image, read once for romimage's --checksum and hexcmp's
// --check.

#include "checksum/check_text.h"

#include "core/text.h"
#include "frame/values.h"

namespace hexconv::checksum {

namespace {

/// The parts of `text` between its commas.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  // Even empty text gives one part, and "a,,b" gives three with the middle one empty, so callers
  // can take the first part unchecked. The step runs before the condition is tested: after the
  // last part, comma is npos, and npos + 1 wraps to 0, so nothing is removed and the loop ends.
  for (std::size_t comma = 0; comma != std::string_view::npos; text.remove_prefix(comma + 1)) {
    comma = text.find(',');
    parts.push_back(text.substr(0, comma));
  }
  return parts;
}

/// An address in at least four hex digits: "E000".
std::string AddressText(std::uint32_t address) { return hexconv::HexText(address); }

/// "E000-FFFF".
std::string RangeText(std::uint32_t first, std::uint32_t last) {
  return AddressText(first) + "-" + AddressText(last);
}

/// FIRST-LAST, two addresses in hex with the first not above the last.
std::optional<AddressRange> ReadRange(std::string_view text, std::size_t digits,
                                      std::string& error) {
  const std::size_t dash = text.find('-');
  const auto first = ReadAddress(text.substr(0, dash), digits);
  const auto last = ReadAddress(text.substr(dash + 1), digits);
  if (!first || !last) {
    error = "the range '" + std::string(text) + "' is not FIRST-LAST, two addresses in hex";
    return std::nullopt;
  }
  if (*first > *last) {
    error = "the range '" + std::string(text) + "' ends before it starts";
    return std::nullopt;
  }
  return AddressRange{*first, *last};
}

/// Takes the part `part` after NAME@ADDR into `check`; false, with `error` set, for a part
/// that is none of be, le, FIRST-LAST and to=VALUE, or one given twice.
bool TakePart(std::string_view part, std::size_t digits, Check& check, bool& ordered,
              std::string& error) {
  const std::string quoted = "'" + std::string(part) + "'";
  if (part == "be" || part == "le") {
    // bigEndian is false both for le and for no order at all; ordered tells the two apart, here
    // and in CheckParts.
    if (ordered) error = quoted + " gives the byte order a second time";
    check.bigEndian = part == "be";
    ordered = true;
  } else if (part.starts_with("to=")) {
    // This prefix is tested before the dash, so "to=-1" is read as a value and not as a range.
    const auto target = ReadByte(part.substr(3));
    if (!target) error = "the value of " + quoted + " is not a byte in hex";
    if (check.target) error = quoted + " gives to= a second time";
    check.target = target;
  } else if (part.find('-') != std::string_view::npos) {
    if (check.range) error = quoted + " gives the range a second time";
    // ReadRange writes its own message, which would replace the one about a second range.
    if (error.empty()) check.range = ReadRange(part, digits, error);
  } else {
    error = "the part " + quoted + " is none of be, le, FIRST-LAST and to=VALUE";
  }
  // Success is judged by error alone, so it must be empty when the first part is taken.
  return error.empty();
}

/// What is wrong with `check` whatever the image, once its parts are read; empty for nothing.
std::string CheckParts(const Check& check, bool ordered) {
  const Algorithm& algorithm = check.sum.algorithm;
  const std::string& name = check.sum.name;
  if (check.target && !CanBalance(algorithm)) {
    return name + " cannot be balanced (to=): only sum8, sum8-carry and xor8 can";
  }
  // A balanced check needs no order, since the test above leaves it only one-byte algorithms.
  if (!check.target && algorithm.bytes > 1 && !ordered) {
    return name + "'s value has " + std::to_string(algorithm.bytes) +
           " bytes: give be (high byte at ADDR) or le (low byte at ADDR)";
  }
  if (!check.range) return {};
  const std::uint32_t first = check.range->first;
  const std::uint32_t last = check.range->last;
  const std::string range = "the range " + RangeText(first, last);
  // Balancing sets a byte that is itself summed, so it must lie inside the range; a stored value
  // must lie wholly outside it.
  if (check.target && (check.address < first || check.address > last)) {
    return range + " does not hold " + AddressText(check.address) + ", the byte that to= sets";
  }
  const std::uint32_t end = check.address + check.Bytes() - 1;
  // The two inclusive spans overlap when each starts no later than the other ends. For sum16 at
  // FFFE, end is FFFF: the range E000-FFFD passes, while E000-FFFF is refused.
  if (!check.target && check.address <= last && end >= first) {
    return range + " holds " +
           (end == check.address ? AddressText(check.address) : RangeText(check.address, end)) +
           ", where the value goes; leave it out of the range";
  }
  return {};
}

}  // namespace

std::optional<NamedSum> ReadSum(std::string_view name, std::string& error) {
  std::optional<Algorithm> algorithm = FindAlgorithm(name, error);
  if (!algorithm) return std::nullopt;
  // For a crc: form both views point into the caller's text. They are cleared for every algorithm,
  // so the copied name in NamedSum is the one to use.
  algorithm->name = {};
  algorithm->definition = {};
  return NamedSum{std::string(name), *algorithm};
}

bool ReadSums(std::string_view text, std::vector<NamedSum>& sums, std::string& error) {
  for (const std::string_view name : SplitAtCommas(text)) {
    std::optional<NamedSum> sum = ReadSum(name, error);
    // The names before the wrong one stay in sums: "sum8,nosuch" fails with sum8 already added.
    if (!sum) return false;
    sums.push_back(std::move(*sum));
  }
  return true;
}

std::optional<Check> ReadCheck(std::string_view text, std::string& error, std::size_t digits) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) {
    error = "it has no @ADDR after the checksum's name";
    return std::nullopt;
  }
  Check check;
  check.text = text;
  std::optional<NamedSum> sum = ReadSum(text.substr(0, at), error);
  if (!sum) return std::nullopt;
  check.sum = std::move(*sum);
  // For "sum16@FFFE,be,E000-FFFD" the parts are FFFE, be and E000-FFFD; the first is the address
  // and TakePart reads the others.
  const std::vector<std::string_view> parts = SplitAtCommas(text.substr(at + 1));
  const auto address = ReadAddress(parts.front(), digits);
  if (!address) {
    error = "the address '" + std::string(parts.front()) + "' is not 1 to " +
            std::to_string(digits) + " hex digits";
    return std::nullopt;
  }
  check.address = *address;
  bool ordered = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!TakePart(parts[i], digits, check, ordered, error)) return std::nullopt;
  }
  // The parts come in any order, so rules that join them wait until all are read. An empty result
  // also leaves error empty on success.
  error = CheckParts(check, ordered);
  if (!error.empty()) return std::nullopt;
  return check;
}

}  // namespace hexconv::checksum
