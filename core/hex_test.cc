// SPDX-License-Identifier: MIT
#include "core/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace hexconv {
namespace {

std::uint16_t Parse(std::string_view text) {
  return ParseHex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(ParseHexTest, TakesTheLastFourDigitsAndSkipsEverythingElse) {
  struct Case {
    std::string_view text;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"", 0x0000},                  // no digits at all
      {"12345", 0x2345},             // digits further left are shifted out
      {"0x100", 0x0100},             // the x is skipped, not a separator
      {"BeeF", 0xBEEF},              // either case
      {"7", 0x0007},                 // fewer than four digits
      {"3F ; byte", 0x3FBE},         // hex letters of a remark count
      {"Data", 0x0DAA},              // a word that begins with a hex letter
      {"\x31\xC1\xE1\x46", 0x001F},  // bytes from 0x80 up are not folded to letters
      {"g-z G-Z", 0x0000},           // letters past F are not digits
      {"ffff0", 0xFFF0},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexTest, FormatsFixedWidthUpperCase) {
  auto text = [](const auto& digits) { return std::string(digits.begin(), digits.end()); };
  EXPECT_EQ(text(HexByte(5)), "05");
  EXPECT_EQ(text(HexByte(0xAB)), "AB");
  EXPECT_EQ(text(HexByte(-71)), "B9");    // a negative value gives its two's-complement byte
  EXPECT_EQ(text(HexByte(0x1FF)), "FF");  // only the low 8 bits count
  EXPECT_EQ(text(HexWord(256)), "0100");
  EXPECT_EQ(text(HexWord(0xFFFF)), "FFFF");
  EXPECT_EQ(text(HexWord(0x0A0B)), "0A0B");
}

TEST(HexTest, DataLinesStartWithExactlyTheHexDigits) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool digit = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
                       (byte >= 'a' && byte <= 'f');
    EXPECT_EQ(IsHexDigit(static_cast<std::uint8_t>(byte)), digit) << byte;
    // The whole-block path's table of digit pairs is made from this list.
    EXPECT_EQ(AnyCaseHexDigits.find(static_cast<char>(byte)) != std::string_view::npos, digit)
        << byte;
  }
}

}  // namespace
}  // namespace hexconv
