// SPDX-License-Identifier: MIT
// The checksums that romimage writes into an image: each --checksum read, then worked on the
// image at CPU addresses before it is cut into lanes and chips.

#include "romimage/checks.h"

#include "frame/values.h"
#include "romimage/options.h"

namespace hexconv::romimage {

namespace {

/// The parts of `text` between its commas.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t comma = 0; comma != std::string_view::npos; text.remove_prefix(comma + 1)) {
    comma = text.find(',');
    parts.push_back(text.substr(0, comma));
  }
  return parts;
}

/// "E000-FFFF".
std::string RangeText(std::uint32_t first, std::uint32_t last) {
  return WordText(static_cast<std::uint16_t>(first)) + "-" +
         WordText(static_cast<std::uint16_t>(last));
}

/// FIRST-LAST, two addresses in hex with the first not above the last.
std::optional<AddressRange> ReadRange(std::string_view text, std::string& error) {
  const std::size_t dash = text.find('-');
  const auto first = ReadAddress(text.substr(0, dash), 4);
  const auto last = ReadAddress(text.substr(dash + 1), 4);
  if (!first || !last) {
    error = "the range '" + std::string(text) + "' is not FIRST-LAST, two addresses in hex";
    return std::nullopt;
  }
  if (*first > *last) {
    error = "the range '" + std::string(text) + "' ends before it starts";
    return std::nullopt;
  }
  return AddressRange{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last)};
}

/// Takes the part `part` after NAME@ADDR into `check`; false, with `error` set, for a part
/// that is none of be, le, FIRST-LAST and to=VALUE, or one given twice.
bool TakePart(std::string_view part, Check& check, bool& ordered, std::string& error) {
  const std::string quoted = "'" + std::string(part) + "'";
  if (part == "be" || part == "le") {
    if (ordered) error = quoted + " gives the byte order a second time";
    check.bigEndian = part == "be";
    ordered = true;
  } else if (part.starts_with("to=")) {
    const auto target = ReadByte(part.substr(3));
    if (!target) error = "the value of " + quoted + " is not a byte in hex";
    if (check.target) error = quoted + " gives to= a second time";
    check.target = target;
  } else if (part.find('-') != std::string_view::npos) {
    if (check.range) error = quoted + " gives the range a second time";
    if (error.empty()) check.range = ReadRange(part, error);
  } else {
    error = "the part " + quoted + " is none of be, le, FIRST-LAST and to=VALUE";
  }
  return error.empty();
}

/// What is wrong with `check` whatever the image, once its parts are read; empty for nothing.
std::string CheckParts(const Check& check, bool ordered) {
  const checksum::Algorithm& algorithm = check.sum.algorithm;
  const std::string& name = check.sum.name;
  if (check.target && !checksum::CanBalance(algorithm)) {
    return name + " cannot be balanced (to=): only sum8, sum8-carry and xor8 can";
  }
  if (!check.target && algorithm.bytes > 1 && !ordered) {
    return name + "'s value has " + std::to_string(algorithm.bytes) +
           " bytes: give be (high byte at ADDR) or le (low byte at ADDR)";
  }
  if (!check.range) return {};
  const std::uint32_t first = check.range->first;
  const std::uint32_t last = check.range->last;
  const std::string range = "the range " + RangeText(first, last);
  if (check.target && (check.address < first || check.address > last)) {
    return range + " does not hold " + WordText(check.address) + ", the byte that to= sets";
  }
  const std::uint32_t end = check.address + check.Bytes() - 1;
  if (!check.target && check.address <= last && end >= first) {
    return range + " holds " +
           (end == check.address ? WordText(check.address) : RangeText(check.address, end)) +
           ", where the value goes; leave it out of the range";
  }
  return {};
}

}  // namespace

std::optional<NamedSum> ReadSum(std::string_view name, std::string& error) {
  std::optional<checksum::Algorithm> algorithm = checksum::FindAlgorithm(name, error);
  if (!algorithm) return std::nullopt;
  algorithm->name = {};
  algorithm->definition = {};
  return NamedSum{std::string(name), *algorithm};
}

bool ReadSums(std::string_view text, std::vector<NamedSum>& sums, std::string& error) {
  for (const std::string_view name : SplitAtCommas(text)) {
    std::optional<NamedSum> sum = ReadSum(name, error);
    if (!sum) return false;
    sums.push_back(std::move(*sum));
  }
  return true;
}

std::optional<Check> ReadCheck(std::string_view text, std::string& error) {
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
  const std::vector<std::string_view> parts = SplitAtCommas(text.substr(at + 1));
  const auto address = ReadAddress(parts.front(), 4);
  if (!address) {
    error = "the address '" + std::string(parts.front()) + "' is not 1 to 4 hex digits";
    return std::nullopt;
  }
  check.address = static_cast<std::uint16_t>(*address);
  bool ordered = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (!TakePart(parts[i], check, ordered, error)) return std::nullopt;
  }
  error = CheckParts(check, ordered);
  if (!error.empty()) return std::nullopt;
  return check;
}

std::string WorkCheck(const Check& check, std::uint16_t base, std::span<std::uint8_t> image) {
  const std::uint32_t end = base + static_cast<std::uint32_t>(image.size());
  const std::string window = "the image " + RangeText(base, end - 1);
  const auto outside = [base, end](std::uint32_t address) {
    return address < base || address >= end;
  };
  const unsigned bytes = check.Bytes();
  const std::uint32_t address = check.address;
  if (outside(address) || outside(address + bytes - 1)) {
    if (bytes == 1) return WordText(check.address) + " lies outside " + window;
    return "the value's " + std::to_string(bytes) + " bytes from " + WordText(check.address) +
           " do not lie within " + window;
  }
  const AddressRange range =
      check.range.value_or(AddressRange{base, static_cast<std::uint16_t>(end - 1)});
  if (outside(range.first) || outside(range.last)) {
    return "the range " + RangeText(range.first, range.last) + " does not lie within " + window;
  }
  const std::size_t at = address - base;
  const std::size_t first = range.first - base;
  const std::size_t last = range.last - base;
  const checksum::Algorithm& algorithm = check.sum.algorithm;
  if (check.target) {
    const auto byte = checksum::BalanceByte(algorithm, image.subspan(first, at - first),
                                            image.subspan(at + 1, last - at), *check.target);
    if (!byte) {
      return check.sum.name + " cannot give " + WordText(*check.target).substr(2) + " over " +
             RangeText(range.first, range.last) +
             ": with each carry added back in, only bytes that are all 00 sum to 00";
    }
    image[at] = *byte;
    return {};
  }
  checksum::Calculator calculator(algorithm);
  if (check.range) {
    calculator.Update(image.subspan(first, last - first + 1));
  } else {
    // The image's other bytes, those before the value and those after it.
    calculator.Update(image.first(at));
    calculator.Update(image.subspan(at + bytes));
  }
  const std::optional<checksum::Value> value = calculator.Result();
  if (!value) {
    if (check.range) {
      return "the range " + RangeText(range.first, range.last) +
             " does not hold whole 16-bit words for " + check.sum.name;
    }
    return "the image's other bytes, " + std::to_string(image.size() - bytes) +
           " of them, are not whole 16-bit words for " + check.sum.name;
  }
  for (unsigned i = 0; i < bytes; ++i) {
    const unsigned shift = 8 * (check.bigEndian ? bytes - 1 - i : i);
    image[at + i] = static_cast<std::uint8_t>(value->value >> shift);
  }
  return {};
}

}  // namespace hexconv::romimage
