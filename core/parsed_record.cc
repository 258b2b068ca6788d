// SPDX-License-Identifier: MIT
#include "core/parsed_record.h"

#include <numeric>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv::record_parsing {

ParsedRecord Faulty(std::string fault, bool framed) {
  ParsedRecord record;
  record.fault = std::move(fault);
  record.framed = framed;
  return record;
}

std::string Shown(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  return "the byte " + HexText(byte, 2);
}

// More than four bytes would push the first ones out of the 32 bits; an empty span gives 0. The
// bytes 01 02 give 1 << 8 | 2, which is 0x0102.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0},
                         [](std::uint32_t value, std::uint8_t byte) { return value << 8 | byte; });
}

// The total is taken in an unsigned int and cut only at the end: FF and 02 add up to 0x101 and
// give 01.
std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0U));
}

std::string Decode(std::span<const std::uint8_t> line, std::size_t first, LineBytes& out) {
  // Each character is checked before `out` is touched, so a faulty line leaves it as it was.
  // Columns count from 1 at the start of the line, not at `first`.
  for (std::size_t i = first; i < line.size(); ++i) {
    if (!IsHexDigit(line[i])) {
      return Shown(line[i]) + " in column " + std::to_string(i + 1) + " is not a hex digit";
    }
  }
  const std::size_t digits = line.size() - first;
  if (digits % 2 != 0) {
    return "the record has an odd number of hex digits (" + std::to_string(digits) + ")";
  }
  // A line of 600 digits sets `size` to 300, but the loop stops at the 260 bytes that the array
  // holds.
  out.size = digits / 2;
  for (std::size_t i = 0; i < std::min(out.size, out.bytes.size()); ++i) {
    out.bytes[i] = static_cast<std::uint8_t>(HexDigitValue(line[first + 2 * i]) << 4 |
                                             HexDigitValue(line[first + 2 * i + 1]));
  }
  return {};
}

}  // namespace hexconv::record_parsing
