// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace hexconv {

/// The sixteen digits, in order of their values.
inline constexpr std::string_view HexDigits = "0123456789ABCDEF";

/// Every byte that is a hex digit to the listing reader: the sixteen, then the six letters in
/// lower case.
inline constexpr std::string_view AnyCaseHexDigits = "0123456789ABCDEFabcdef";

/// The three bytes that mean something in a listing's text, and in a hex file's: CR and LF end
/// lines, SUB (Ctrl-Z) ends the input.
inline constexpr std::uint8_t Cr = 0x0D;
inline constexpr std::uint8_t Lf = 0x0A;
inline constexpr std::uint8_t Sub = 0x1A;

namespace detail {

constexpr std::array<std::array<char, 2>, 256> MakeHexPairs() {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t byte = 0; byte < pairs.size(); ++byte) {
    pairs[byte] = {HexDigits[byte >> 4], HexDigits[byte & 0xFU]};
  }
  return pairs;
}

/// The two digits of every byte value, so that a byte takes one look-up.
inline constexpr std::array<std::array<char, 2>, 256> HexPairs = MakeHexPairs();

}  // namespace detail

/// Two upper-case digits for the low 8 bits of `value` (-71 gives "B9").
constexpr std::array<char, 2> HexByte(int value) {
  return detail::HexPairs[static_cast<unsigned>(value) & 0xFFU];
}

/// Four upper-case digits, high byte first.
constexpr std::array<char, 4> HexWord(std::uint16_t value) {
  const auto high = HexByte(value >> 8);
  const auto low = HexByte(value);
  return {high[0], high[1], low[0], low[1]};
}

namespace detail {

inline constexpr std::uint8_t NotADigit = 0xFF;

/// Digit value of every byte, or NotADigit. Lower-case letters count as their capitals.
constexpr std::array<std::uint8_t, 256> MakeDigitValues() {
  std::array<std::uint8_t, 256> values{};
  values.fill(NotADigit);
  for (std::size_t d = 0; d < HexDigits.size(); ++d) {
    const auto digit = static_cast<unsigned char>(HexDigits[d]);
    values[digit] = static_cast<std::uint8_t>(d);
    if (digit >= 'A') values[digit - 'A' + 'a'] = static_cast<std::uint8_t>(d);
  }
  return values;
}

inline constexpr std::array<std::uint8_t, 256> DigitValues = MakeDigitValues();

}  // namespace detail

/// The value of the last four hex digits in `text`; every other byte is skipped. Never fails.
constexpr std::uint16_t ParseHex(std::span<const std::uint8_t> text) {
  unsigned value = 0;
  for (const std::uint8_t byte : text) {
    const std::uint8_t digit = detail::DigitValues[byte];
    if (digit != detail::NotADigit) value = (value << 4) | digit;
  }
  return static_cast<std::uint16_t>(value);
}

/// True for the bytes that start a data line: 0-9, A-F and a-f.
constexpr bool IsHexDigit(std::uint8_t byte) {
  return detail::DigitValues[byte] != detail::NotADigit;
}

/// The value of the hex digit `byte`, of either case; only for a byte that IsHexDigit.
constexpr std::uint8_t HexDigitValue(std::uint8_t byte) { return detail::DigitValues[byte]; }

}  // namespace hexconv
