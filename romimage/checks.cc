// SPDX-License-Identifier: MIT
// The checksums that romimage writes into an image: each --checksum (read by checksum/
// check_text.h) worked on the image at CPU addresses before it is cut into lanes and chips.

#include "romimage/checks.h"

#include "core/text.h"
#include "frame/values.h"
#include "romimage/options.h"

namespace hexconv::romimage {

namespace {

/// "E000-FFFF".
std::string RangeText(std::uint32_t first, std::uint32_t last) {
  return WordText(static_cast<std::uint16_t>(first)) + "-" +
         WordText(static_cast<std::uint16_t>(last));
}

}  // namespace

// Every refusal returns before the first store, which is how a failed check leaves the image
// untouched. Stores go straight into `image`, so a check worked later sums the values stored by
// earlier ones.
std::string WorkCheck(const Check& check, std::uint16_t base, std::span<std::uint8_t> image) {
  // One past the last address, kept in 32 bits: an image of 2000 hex bytes at E000 ends at 10000,
  // which 16 bits would wrap to 0.
  const std::uint32_t end = base + static_cast<std::uint32_t>(image.size());
  const std::string window = "the image " + RangeText(base, end - 1);
  const auto outside = [base, end](std::uint32_t address) {
    return address < base || address >= end;
  };
  const unsigned bytes = check.Bytes();
  const std::uint32_t address = check.address;
  // Both ends of the value are tested: two bytes at FFFF would need 10000, which is never below
  // `end`.
  if (outside(address) || outside(address + bytes - 1)) {
    const auto at = static_cast<std::uint16_t>(check.address);
    if (bytes == 1) return WordText(at) + " lies outside " + window;
    return "the value's " + std::to_string(bytes) + " bytes from " + WordText(at) +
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
  // The byte at the address is left out of both spans, since it is the unknown being solved for.
  // The span lengths are unsigned, so this relies on the address lying within the range.
  if (check.target) {
    const auto byte = checksum::BalanceByte(algorithm, image.subspan(first, at - first),
                                            image.subspan(at + 1, last - at), *check.target);
    if (!byte) {
      return check.sum.name + " cannot give " + ByteText(*check.target) + " over " +
             RangeText(range.first, range.last) +
             ": with each carry added back in, only bytes that are all 00 sum to 00";
    }
    image[at] = *byte;
    return {};
  }
  checksum::Calculator calculator(algorithm);
  if (check.range) {
    // `last` is inclusive, hence the 1: E000-FFFF in an image based at E000 is offsets 0 to 1FFF,
    // 2000 hex bytes.
    calculator.Update(image.subspan(first, last - first + 1));
  } else {
    // The image's other bytes, those before the value and those after it.
    calculator.Update(image.first(at));
    // Skipping the value's own bytes means that storing it does not change the sum, so working the
    // check again gives the same value.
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
  // Two bytes of 1234 hex go in as 12 34 when big-endian (shifts 8, 0), otherwise as 34 12.
  for (unsigned i = 0; i < bytes; ++i) {
    const unsigned shift = 8 * (check.bigEndian ? bytes - 1 - i : i);
    image[at + i] = static_cast<std::uint8_t>(value->value >> shift);
  }
  return {};
}

}  // namespace hexconv::romimage
