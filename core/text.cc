// SPDX-License-Identifier: MIT
#include "core/text.h"

#include "core/hex.h"

namespace hexconv {

// Out of line, so that each is counted in one place by coverage: the copies of an inline one
// that a program does not keep would count its exception paths as branches never taken.

std::string HexText(std::uint64_t value, std::size_t fewest) {
  std::string digits;
  do {
    digits.insert(digits.begin(), HexDigits[value & 0xFU]);
    value >>= 4;
  } while (value != 0 || digits.size() < fewest);
  return digits;
}

std::string WordText(std::uint16_t value) {
  const auto digits = HexWord(value);
  return {digits.data(), digits.size()};
}

std::string ByteText(int value) {
  const auto digits = HexByte(value);
  return {digits.data(), digits.size()};
}

std::string CountOf(std::uint64_t count, std::string_view what, std::string_view plural) {
  return std::to_string(count) + " " + std::string(what) + std::string(count == 1 ? "" : plural);
}

}  // namespace hexconv
