// SPDX-License-Identifier: MIT
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace hexconv {
namespace {

// Views the characters as bytes for the call and copies what is kept into a new string; the span
// points into `text`, so no result outlives it.
std::string TrailingBlanksGone(std::string_view text) {
  const auto kept = WithoutTrailingBlanks(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return {reinterpret_cast<const char*>(kept.data()), kept.size()};
}

TEST(TextTest, TrailingBlanksAndTabsGoAndNothingElse) {
  EXPECT_EQ(TrailingBlanksGone(""), "");
  EXPECT_EQ(TrailingBlanksGone(" "), "");  // a line of one blank is empty
  EXPECT_EQ(TrailingBlanksGone(" \t \t"), "");
  EXPECT_EQ(TrailingBlanksGone(" 3E \t "), " 3E");  // an indent stays
  // LF is neither blank nor tab, so the loop stops at the last byte and the line end stays.
  EXPECT_EQ(TrailingBlanksGone("3E\r\n"), "3E\r\n");
}

TEST(TextTest, DigitsAndCountsAsMessagesShowThem) {
  EXPECT_EQ(WordText(0xE000), "E000");
  EXPECT_EQ(WordText(0x000A), "000A");
  EXPECT_EQ(ByteText(0x3E), "3E");
  // Only the low 8 bits count: 256 - 71 = 185, which is B9.
  EXPECT_EQ(ByteText(-71), "B9");
  EXPECT_EQ(CountOf(0, "byte"), "0 bytes");  // none is plural too
  EXPECT_EQ(CountOf(1, "byte"), "1 byte");
  EXPECT_EQ(CountOf(2, "lone LF byte"), "2 lone LF bytes");
  // The third argument replaces the default "s" ending.
  EXPECT_EQ(CountOf(2, "address", "es"), "2 addresses");
}

}  // namespace
}  // namespace hexconv
