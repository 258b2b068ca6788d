// SPDX-License-Identifier: MIT
#include "frame/values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hexconv {
namespace {

// A text and what its reader must answer: nullopt means refused, which is not the same as a value
// of 0.
struct Case {
  std::string text;
  std::optional<std::uint32_t> value;
};

// The width is counted after one prefix and then the leading zeros are dropped: "0x0000E000" comes
// down to the four digits "E000", while "10000" keeps five and is refused. "0x" alone is too short
// to lose its prefix, so it fails on the 'x', which is no hex digit.
TEST(ValuesTest, AddressesOfFourDigits) {
  const Case cases[] = {
      {"E000", 0xE000},
      {"e000", 0xE000},
      {"0xE000", 0xE000},
      {"0XE000", 0xE000},
      {"0", 0},
      {"0x0", 0},
      {"FFFF", 0xFFFF},
      {"0000E000", 0xE000},    // leading zeros do not count against the digits
      {"0x0000E000", 0xE000},  // nor after 0x
      {"10000", std::nullopt},
      {"0x10000", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"0x0x10", std::nullopt},  // one 0x at most
      {"x10", std::nullopt},
      {"E00G", std::nullopt},
      {"$E000", std::nullopt},
      {"E000h", std::nullopt},
      {"-1", std::nullopt},
      {" E000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAddress(c.text, 4), c.value) << c.text;
  EXPECT_EQ(ReadAddress("12345678", 8), 0x12345678U);  // hexcmp's width
  // A ninth digit would shift the first one out of the 32-bit value, so the length is checked
  // before the digits are read.
  EXPECT_EQ(ReadAddress("123456789", 8), std::nullopt);
}

// "100" is refused for its three digits, so narrowing the value to a byte never cuts anything off.
TEST(ValuesTest, Bytes) {
  const Case cases[] = {{"FF", 0xFF},
                        {"ff", 0xFF},
                        {"0", 0},
                        {"0x00", 0},
                        {"000FF", 0xFF},
                        {"100", std::nullopt},
                        {"0x100", std::nullopt},
                        {"", std::nullopt},
                        {"0x0xF", std::nullopt},
                        {"G", std::nullopt}};
  for (const Case& c : cases) {
    // Widened to the type of the expected value, with nullopt kept apart from a byte of 0.
    const std::optional<std::uint8_t> byte = ReadByte(c.text);
    EXPECT_EQ(byte ? std::optional<std::uint32_t>(*byte) : std::nullopt, c.value) << c.text;
  }
}

// Before K the number is held to the bound divided by 1024, here 64, so "65K" fails before it is
// multiplied. "0x8K" is read as hex, where K is no digit. "4294967304" is 2^32 + 8 and would pass
// as 8 if it wrapped.
TEST(ValuesTest, SizesInEachSpelling) {
  const Case cases[] = {
      {"8K", 8192},
      {"8k", 8192},
      {"8192", 8192},
      {"0x2000", 8192},
      {"0X2000", 8192},
      {"64K", 0x10000},
      {"0x10000", 0x10000},
      {"65536", 0x10000},
      {"1", 1},
      {"00008192", 8192},  // any number of leading zeros
      {"008K", 8192},
      {"0x0000002000", 8192},
      // Nothing, zero, more than the bound, and text that is no size.
      {"", std::nullopt},
      {"0", std::nullopt},
      {"0K", std::nullopt},
      {"0x0", std::nullopt},
      {"65K", std::nullopt},
      {"65537", std::nullopt},
      {"0x10001", std::nullopt},
      {"0x0x10", std::nullopt},
      {"0x8K", std::nullopt},
      {"K", std::nullopt},
      {"8KK", std::nullopt},
      {"2000h", std::nullopt},
      {"-1", std::nullopt},
      {"0x", std::nullopt},
      {"4294967304", std::nullopt},  // past 32 bits, not taken modulo them
      {"99999999999", std::nullopt},
      {"1M", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSize(c.text, 0x10000), c.value) << c.text;
}

// Unlike a size, a count may be 0, and the bound itself is accepted.
TEST(ValuesTest, DecimalCounts) {
  const Case cases[] = {{"2", 2},
                        {"02", 2},
                        {"0004", 4},
                        {"0", 0},
                        {"5", std::nullopt},
                        {"", std::nullopt},
                        {"0x2", std::nullopt},
                        {"2K", std::nullopt},
                        {"+2", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ReadDecimal(c.text, 4), c.value) << c.text;
  EXPECT_EQ(ReadDecimal("4294967295", 0xFFFFFFFF), 0xFFFFFFFFU);
  // Ten digits pass the length check, so the 64-bit sum must catch this one; in 32 bits it would
  // wrap to 0.
  EXPECT_EQ(ReadDecimal("4294967296", 0xFFFFFFFF), std::nullopt);
}

}  // namespace
}  // namespace hexconv
