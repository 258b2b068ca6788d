// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/hex.h"
#include "core/listing_reader.h"
#include "core/vector_ops.h"

namespace hexconv {

/// Takes the leading units of `units` that are data lines of two digits and CR LF, as PutByte
/// of each line's value would, and returns how many: in the builder's own records where it can
/// decode into them.
template <class Builder>
std::size_t PutDataLines(Builder& builder, std::span<const std::uint8_t> units) {
  if constexpr (requires { builder.PutDataLines(units); }) {
    return builder.PutDataLines(units);
  } else {
    constexpr std::size_t Most = ListingReader::BlockSize / 4;
    std::array<std::uint8_t, Most + vector_ops::WriteSlack> bytes{};
    std::array<std::uint8_t, 2 * (Most + vector_ops::WriteSlack)> digits{};
    const std::size_t count =
        vector_ops::DecodeDataLines(units.data(), units.size() / 4, bytes.data(), digits.data());
    for (const std::uint8_t byte : std::span(bytes.data(), count)) builder.PutByte(byte);
    return count;
  }
}

/// What a line of the listing is, decided by its first byte alone.
enum class LineKind : std::uint8_t {
  Empty,    ///< No byte at all.
  Data,     ///< A hex digit first: one data byte, the low 8 bits of the line's value.
  Origin,   ///< ":" and an address: the load address.
  Start,    ///< "$" and an address: the start address that the end record carries.
  Ignored,  ///< Anything else.
};

/// The kind of `line`. The kinds exclude each other, so the common one, the data line, is
/// tested first.
constexpr LineKind KindOfLine(std::span<const std::uint8_t> line) {
  if (line.empty()) return LineKind::Empty;
  const std::uint8_t first = line.front();
  if (IsHexDigit(first)) return LineKind::Data;
  if (first == ':') return LineKind::Origin;
  if (first == '$') return LineKind::Start;
  return LineKind::Ignored;
}

/// Hands a line of `kind` whose value (ListingReader::LineValue) is `value` to `builder`.
template <class Builder>
void PutListingLine(Builder& builder, LineKind kind, std::uint16_t value) {
  switch (kind) {
    case LineKind::Data:
      builder.PutByte(value);
      break;
    case LineKind::Origin:
      builder.SetOrigin(value);
      break;
    case LineKind::Start:
      builder.SetStart(value);
      break;
    case LineKind::Empty:
    case LineKind::Ignored:
      break;
  }
}

/// Reads the whole listing and hands its items to `builder` in the order of their lines: an
/// origin line (":" and an address) to SetOrigin, a start line ("$" and an address) to
/// SetStart, a data line (starting with a hex digit) to PutByte. Every other line is ignored.
/// Finish comes last. A template so that tests can watch the calls with a builder of their own.
template <class Builder>
void ConvertListing(ListingReader& reader, Builder& builder) {
  builder.Reset();
  while (!reader.AtEndOfInput()) {
    // The whole-block path. Runs of two-digit data lines, the bulk of a listing, are decoded a
    // block at a time straight into the builder's open record (RecordBuilder::PutDataLines,
    // with the loops of vector_ops.h), beside their digits upper-cased, which a record made of
    // such lines alone copies out instead of encoding its bytes again (WriteDataRecordFromDigits);
    // and to a file the output stream takes each piece whole (OutputStream::Write). The system sees
    // the calls of the line-by-line path: a block's whole lines are all taken before the next read,
    // a line cut by the block's end reads the next block where taking it would, the builder gets
    // the same bytes in the same order, and a full buffer goes out at the piece that filled
    // it. Everything else takes the line-by-line path, which stays the definition.
    if (!PlainPathOnly) {
      const auto units = reader.DataLineUnits();
      const std::size_t taken = units.empty() ? 0 : PutDataLines(builder, units);
      if (taken > 0) {
        reader.TakeUnits(taken);
        continue;
      }
    }
    const LineKind kind = KindOfLine(reader.ReadListingLine());
    PutListingLine(builder, kind, reader.LineValue());
  }
  builder.Finish();
}

}  // namespace hexconv
