// SPDX-License-Identifier: MIT
#include "frame/values.h"

#include "core/hex.h"

namespace hexconv {

namespace {

/// `text` without its "0x" or "0X"; false when it has none, or nothing after it.
bool TakeHexPrefix(std::string_view& text) {
  if (text.size() <= 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  text.remove_prefix(2);
  return true;
}

/// `text` without its leading zeros, keeping the last digit of "000".
std::string_view WithoutLeadingZeros(std::string_view text) {
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  return text;
}

/// The value of 1 to `digits` hex digits (leading zeros not counted) and nothing else.
std::optional<std::uint32_t> HexDigitsValue(std::string_view text, std::size_t digits) {
  text = WithoutLeadingZeros(text);
  if (text.empty() || text.size() > digits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!IsHexDigit(byte)) return std::nullopt;
    value = value << 4U | HexDigitValue(byte);
  }
  return value;
}

}  // namespace

std::optional<std::uint32_t> ReadAddress(std::string_view text, std::size_t digits) {
  TakeHexPrefix(text);
  return HexDigitsValue(text, digits);
}

std::optional<std::uint8_t> ReadByte(std::string_view text) {
  const auto value = ReadAddress(text, 2);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text, std::uint32_t most) {
  text = WithoutLeadingZeros(text);
  // Ten digits hold every value of 32 bits; a longer text is larger than any bound.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > most) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> ReadSize(std::string_view text, std::uint32_t most) {
  std::optional<std::uint32_t> value;
  if (TakeHexPrefix(text)) {
    value = HexDigitsValue(text, 8);
  } else if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) {
    value = ReadDecimal(text.substr(0, text.size() - 1), most / 1024);
    if (value) *value *= 1024;
  } else {
    value = ReadDecimal(text, most);
  }
  if (!value || *value == 0 || *value > most) return std::nullopt;
  return value;
}

}  // namespace hexconv
