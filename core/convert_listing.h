// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/hex.h"
#include "core/listing_reader.h"

namespace hexconv {

/// How ConvertListing takes the listing. The line-by-line path reads every line with
/// ReadListingLine and defines what a run does; the whole-block path, the programs' own, also
/// takes runs of two-digit data lines a block at a time and makes the same calls of the system.
enum class ReadPath : std::uint8_t { LineByLine, WholeBlock };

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

/// What ConvertListing hands a listing's items to: a RecordBuilder, or a builder of a test or
/// of lstcheck that watches the calls. A concept: the builder's type is known where it is used.
template <class Builder>
concept ListingBuilder = requires(Builder& builder, std::uint16_t value) {
  builder.Reset();
  builder.SetOrigin(value);
  builder.SetStart(value);
  builder.PutByte(value);
  builder.Finish();
};

/// A ListingBuilder that the whole-block path can hand a run of two-digit data lines at once,
/// as RecordBuilder::PutDataLines takes them.
template <class Builder>
concept BlockBuilder = ListingBuilder<Builder> &&
    requires(Builder& builder, std::span<const std::uint8_t> units) {
  { builder.PutDataLines(units) } -> std::same_as<std::size_t>;
};

/// Hands a line of `kind` whose value (ListingReader::LineValue) is `value` to `builder`.
template <ListingBuilder Builder>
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
template <ReadPath Path = ReadPath::WholeBlock, ListingBuilder Builder>
void ConvertListing(ListingReader& reader, Builder& builder) {
  static_assert(Path == ReadPath::LineByLine || BlockBuilder<Builder>);
  builder.Reset();
  while (!reader.AtEndOfInput()) {
    // How the whole-block path keeps to the line-by-line one: ListingReader::DataLineUnits.
    if constexpr (Path == ReadPath::WholeBlock) {
      const auto units = reader.DataLineUnits();
      const std::size_t taken = units.empty() ? 0 : builder.PutDataLines(units);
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
