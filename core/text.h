// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/hex.h"

namespace hexconv {

/// True for a blank or a tab, which the tools pass over around a line's text.
constexpr bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t'; }

/// True for what a file may hold after the SUB that ends it, and still say nothing: SUB, NUL,
/// CR, LF, a blank and a tab.
constexpr bool IsPadding(std::uint8_t byte) {
  return byte == Sub || byte == 0 || byte == Cr || byte == Lf || IsBlank(byte);
}

/// `line` without the blanks and tabs at its end, which change nothing.
constexpr std::span<const std::uint8_t> WithoutTrailingBlanks(std::span<const std::uint8_t> line) {
  while (!line.empty() && IsBlank(line.back())) line = line.first(line.size() - 1);
  return line;
}

/// Four upper-case hex digits, as a message shows an address: "E000".
inline std::string WordText(std::uint16_t value) {
  const auto digits = HexWord(value);
  return {digits.data(), digits.size()};
}

/// Two upper-case hex digits for the low 8 bits of `value`, as a message shows a byte: "3E".
inline std::string ByteText(int value) {
  const auto digits = HexByte(value);
  return {digits.data(), digits.size()};
}

/// `count` and `what`, which `plural` ends for any count but one: "1 byte", "2 bytes".
inline std::string CountOf(std::uint64_t count, std::string_view what,
                           std::string_view plural = "s") {
  return std::to_string(count) + " " + std::string(what) + std::string(count == 1 ? "" : plural);
}

}  // namespace hexconv
