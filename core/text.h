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

/// `value` in upper-case hex digits, at least `fewest` of them: "12345" or "0100".
std::string HexText(std::uint64_t value, std::size_t fewest = 4);

/// Four upper-case hex digits, as a message shows an address: "E000".
std::string WordText(std::uint16_t value);

/// Two upper-case hex digits for the low 8 bits of `value`, as a message shows a byte: "3E".
std::string ByteText(int value);

/// What a tool advises for a listing of lone LF line ends: each system's own way to give a file
/// CR LF line ends.
#ifdef _WIN32
inline constexpr std::string_view LineEndsFix =
    "convert the file to CR LF line ends, for instance in PowerShell: Get-Content old.lst | "
    "Set-Content -Encoding ascii new.lst";
#else
inline constexpr std::string_view LineEndsFix =
    "convert the file to CR LF line ends, for instance with unix2dos";
#endif

/// `count` and `what`, which `plural` ends for any count but one: "1 byte", "2 bytes".
std::string CountOf(std::uint64_t count, std::string_view what, std::string_view plural = "s");

}  // namespace hexconv
