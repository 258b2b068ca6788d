// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hexconv {

// The grammar of every tool's option values, one reader for each kind of value, so that an
// address, a byte or a size is written the same way whichever tool and option takes it.

/// An address in hex, as a listing writes it, with or without one "0x" or "0X": 1 to `digits`
/// digits, leading zeros not counted ("E000", "0xE000", "0000E000").
std::optional<std::uint32_t> ReadAddress(std::string_view text, std::size_t digits);

/// A byte in hex, as ReadAddress reads one of 2 digits: "FF", "0x00".
std::optional<std::uint8_t> ReadByte(std::string_view text);

/// A count in decimal digits, any number of leading zeros among them, of at most `most`.
std::optional<std::uint32_t> ReadDecimal(std::string_view text, std::uint32_t most);

/// A size of 1 to `most` bytes: decimal, decimal with K or k for 1024, or hex after "0x":
/// "8K", "8192" and "0x2000" are the same.
std::optional<std::uint32_t> ReadSize(std::string_view text, std::uint32_t most);

// The readers as an option's row names them (ValueReader), each with the hint of what to give.

/// An address of `Digits` hex digits at most, as ReadAddress reads it.
template <std::size_t Digits>
std::optional<std::uint32_t> AddressValue(std::string_view text) {
  return ReadAddress(text, Digits);
}
/// The hint for a wrong address.
inline constexpr std::string_view AddressHint = "give an address in hex, such as E000 or 0xE000";

/// A byte, as ReadByte reads it.
inline std::optional<std::uint32_t> ByteValue(std::string_view text) { return ReadByte(text); }
/// The hint for a wrong byte.
inline constexpr std::string_view ByteHint = "give a byte in hex, such as FF or 00";

/// A size of 1 to `Most` bytes, as ReadSize reads it.
template <std::uint32_t Most>
std::optional<std::uint32_t> SizeValue(std::string_view text) {
  return ReadSize(text, Most);
}

}  // namespace hexconv
