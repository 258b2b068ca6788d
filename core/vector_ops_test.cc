// SPDX-License-Identifier: MIT
#include "core/vector_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/hex.h"

namespace hexconv {
namespace {

using vector_ops::DecodeDataLines;

constexpr std::size_t Units = 32;

/// Whether `byte` may stand at `place` (0 to 3) of a two-digit data line with CR LF.
bool Fits(std::uint8_t byte, std::size_t place) {
  if (place < 2) return IsHexDigit(byte);
  return byte == (place == 2 ? 0x0D : 0x0A);
}

/// The digit as a writer puts it out: upper case.
std::uint8_t Upper(std::uint8_t digit) {
  return digit >= 'a' ? static_cast<std::uint8_t>(digit - 'a' + 'A') : digit;
}

// Every byte value at every place of every unit of a block: the units before the first one
// that is no data line are taken, with their values and their digits in upper case, and none
// after it.
TEST(VectorOpsTest, DecodeTakesExactlyTheLeadingDataLines) {
  for (std::size_t unit = 0; unit < Units; ++unit) {
    for (std::size_t place = 0; place < 4; ++place) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        std::array<std::uint8_t, 4 * Units + vector_ops::ReadSlack> text{};
        for (std::size_t u = 0; u < Units; ++u) {
          constexpr std::string_view Digits = AnyCaseHexDigits;
          text[4 * u] = static_cast<std::uint8_t>(Digits[(u + byte) % Digits.size()]);
          text[4 * u + 1] = static_cast<std::uint8_t>(Digits[(3 * u + place) % Digits.size()]);
          text[4 * u + 2] = 0x0D;
          text[4 * u + 3] = 0x0A;
        }
        text[4 * unit + place] = static_cast<std::uint8_t>(byte);
        std::array<std::uint8_t, Units + vector_ops::WriteSlack> bytes{};
        std::array<std::uint8_t, 2 * (Units + vector_ops::WriteSlack)> digits{};
        const std::size_t count = DecodeDataLines(text.data(), Units, bytes.data(), digits.data());
        const std::size_t expected = Fits(static_cast<std::uint8_t>(byte), place) ? Units : unit;
        ASSERT_EQ(count, expected)
            << "byte " << byte << " at place " << place << " of unit " << unit;
        for (std::size_t u = 0; u < count; ++u) {
          ASSERT_EQ(bytes[u], ParseHex(std::span(text.data() + 4 * u, 2))) << "unit " << u;
          ASSERT_EQ(digits[2 * u], Upper(text[4 * u])) << "unit " << u;
          ASSERT_EQ(digits[2 * u + 1], Upper(text[4 * u + 1])) << "unit " << u;
        }
      }
    }
  }
}

// A word is read with its first byte lowest on every processor. Read in a big-endian
// processor's own order, no word would show its line ends where they are, and every block would
// quietly go the byte-by-byte way: the same output, only slower, so only this test sees it.
TEST(VectorOpsTest, AWordIsReadFirstByteLowestAndShowsItsTwoLineEnds) {
  constexpr std::array<std::uint8_t, 8> Counting = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(vector_ops::word::Load(Counting.data()), 0x0807060504030201U);
  for (std::size_t place = 0; place < 8; ++place) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      std::array<std::uint8_t, 8> text = {'3', 'e', 0x0D, 0x0A, 'F', '0', 0x0D, 0x0A};
      text[place] = static_cast<std::uint8_t>(byte);
      const bool lineEnds = place % 4 < 2 || byte == (place % 4 == 2 ? 0x0Du : 0x0Au);
      ASSERT_EQ(vector_ops::word::BothEndLines(text.data()), lineEnds)
          << "byte " << byte << " at place " << place;
    }
  }
}

TEST(VectorOpsTest, DecodeStopsAtTheUnitsGiven) {
  std::array<std::uint8_t, 4 * Units + vector_ops::ReadSlack> text{};
  for (std::size_t u = 0; u < text.size() / 4; ++u) {
    text[4 * u] = '7';
    text[4 * u + 1] = 'e';
    text[4 * u + 2] = 0x0D;
    text[4 * u + 3] = 0x0A;
  }
  std::array<std::uint8_t, Units + vector_ops::WriteSlack> bytes{};
  std::array<std::uint8_t, 2 * (Units + vector_ops::WriteSlack)> digits{};
  for (std::size_t units = 0; units <= Units; ++units) {
    EXPECT_EQ(DecodeDataLines(text.data(), units, bytes.data(), digits.data()), units);
  }
  EXPECT_EQ(bytes[Units - 1], 0x7E);
  EXPECT_EQ(digits[2 * Units - 1], 'E');
}

// Every length of a record, and the whole record (the SSE2 build's own sum), of bytes that
// carry far past 8 bits.
TEST(VectorOpsTest, SumBytesAddsEveryByteOfEveryLength) {
  for (unsigned first = 0; first < 256; ++first) {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<std::uint8_t>(first + 37 * i);
    }
    unsigned sum = 0;
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
      ASSERT_EQ(vector_ops::SumBytes(std::span(bytes.data(), length)), sum) << length;
      if (length < bytes.size()) sum += bytes[length];
    }
  }
}

// Every count up to 128, so that each pair of overlapping copies meets in every way.
TEST(VectorOpsTest, CopyShortCopiesExactlyTheCountGiven) {
  for (std::size_t count = 0; count <= 128; ++count) {
    std::array<std::uint8_t, 130> from{};
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i + 1);
    std::array<std::uint8_t, 130> to{};
    vector_ops::CopyShort(to.data(), from.data(), count);
    for (std::size_t i = 0; i < to.size(); ++i) {
      ASSERT_EQ(to[i], i < count ? from[i] : 0) << "count " << count << ", byte " << i;
    }
  }
}

}  // namespace
}  // namespace hexconv
