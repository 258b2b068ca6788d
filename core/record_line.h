// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string_view>

#include "core/hex.h"
#include "core/location.h"
#include "core/record_writer.h"
#include "core/vector_ops.h"

namespace hexconv {

/// The digits of `count` data bytes, two each; dynamic where the count is.
constexpr std::size_t DigitCount(std::size_t count) {
  return count == std::dynamic_extent ? std::dynamic_extent : 2 * count;
}

/// One piece of a record line: its width in characters, and where a failed write of it stops
/// the run. The data piece stands once for each data byte, two digits each.
struct Piece {
  enum Repeat : bool { Once, EachDataByte };
  std::uint8_t width;
  Location where;
  Repeat repeat;
};

/// A record line's pieces in their order: the one definition of the line that the output
/// stream writes it by, in place or piece by piece, and names a failure's piece by.
using LineLayout = std::span<const Piece>;

/// The characters of the pieces that stand once; the data piece has the rest of a line.
constexpr std::size_t FixedWidth(LineLayout layout) {
  return std::accumulate(layout.begin(), layout.end(), std::size_t{0},
                         [](std::size_t sum, const Piece& piece) {
                           return sum + (piece.repeat == Piece::Once ? piece.width : 0U);
                         });
}

/// The characters of a line laid out as `layout` with `count` data bytes.
constexpr std::size_t LineWidth(LineLayout layout, std::size_t count) {
  return std::accumulate(layout.begin(), layout.end(), std::size_t{0},
                         [count](std::size_t sum, const Piece& piece) {
                           return sum + piece.width * (piece.repeat == Piece::Once ? 1 : count);
                         });
}

/// The characters of the longest line laid out as `layout`: a data line of MaxRecordBytes.
constexpr std::size_t LongestLine(LineLayout layout) { return LineWidth(layout, MaxRecordBytes); }

/// The piece that ends `need` or more characters into a line of `size` characters laid out
/// as `layout`.
constexpr Location LocatePiece(LineLayout layout, std::size_t size, std::size_t need) {
  const std::size_t fixed = FixedWidth(layout);
  std::size_t end = 0;
  for (const Piece& piece : layout.first(layout.size() - 1)) {
    end += piece.repeat == Piece::Once ? piece.width : size - fixed;
    if (need <= end) return piece.where;
  }
  return layout.back().where;  // the line end, the piece that ends the line
}

/// The encoders' steps: each puts one piece at `out` and returns the end of it.
namespace line {

inline std::uint8_t* Put(std::uint8_t* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

inline std::uint8_t* PutHexByte(std::uint8_t* out, unsigned value) {
  std::memcpy(out, HexByte(static_cast<int>(value)).data(), 2);
  return out + 2;
}

/// High byte first.
inline std::uint8_t* PutHexWord(std::uint8_t* out, std::uint16_t value) {
  return PutHexByte(PutHexByte(out, value >> 8U), value & 0xFFU);
}

/// The upper-case `digits` of `bytes`, two for each. Adds the bytes to `sum`. With `Count`
/// fixed, as for a whole record, the copy and the sum are of a known length.
template <std::size_t Count>
inline std::uint8_t* PutData(std::uint8_t* out, std::span<const std::uint8_t, Count> bytes,
                             std::span<const std::uint8_t, DigitCount(Count)> digits,
                             unsigned& sum) {
  vector_ops::CopyShort(out, digits.data(), digits.size());
  sum += vector_ops::SumBytes(bytes);
  return out + digits.size();
}

}  // namespace line
}  // namespace hexconv
