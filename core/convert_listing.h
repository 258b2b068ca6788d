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

/// What a tool that numbers or checks the lines is shown of each, beside its builder: `Line` with
/// the line's number and kind, once the reader holds the line (LineText, LineValue,
/// SkippedBytes) and before the builder takes what it gives.
template <class Watch, class Reader>
concept LineWatch = requires(Watch& watch, std::uint64_t line, LineKind kind,
                             const Reader& reader) {
  watch.Line(line, kind, reader);
};

/// A LineWatch that the whole-block path can show a run of two-digit data lines before the
/// builder takes any of it: `DataLines` with the number of the run's first line and the units
/// (ListingReader::DataLineUnits), of which the builder then takes a leading part.
template <class Watch, class Reader>
concept BlockWatch = LineWatch<Watch, Reader> &&
    requires(Watch& watch, std::uint64_t line, std::span<const std::uint8_t> units) {
  watch.DataLines(line, units);
};

/// The converters' watch: nothing is shown, and nothing of it is left in their loop.
struct NoWatch {
  template <class Reader>
  void Line(std::uint64_t /*line*/, LineKind /*kind*/, const Reader& /*reader*/) {}
  void DataLines(std::uint64_t /*line*/, std::span<const std::uint8_t> /*units*/) {}
};

/// Reads the whole listing and hands its items to `builder` in the order of their lines: an
/// origin line (":" and an address) to SetOrigin, a start line ("$" and an address) to
/// SetStart, a data line (starting with a hex digit) to PutByte. Every other line is ignored.
/// Reset comes first and Finish last. The lines are numbered on from `lines` (a tool that
/// reads several files as one counts on), and `watch` is shown each; returns the count at the
/// end. A template so that tests can watch the calls with a builder of their own.
template <ReadPath Path = ReadPath::WholeBlock, class Stop, ListingBuilder Builder,
          LineWatch<ListingReader<Stop>> Watch = NoWatch>
std::uint64_t ConvertListing(ListingReader<Stop>& reader, Builder& builder, Watch&& watch = {},
                             std::uint64_t lines = 0) {
  static_assert(Path == ReadPath::LineByLine ||
                (BlockBuilder<Builder> && BlockWatch<Watch, ListingReader<Stop>>));
  builder.Reset();
  while (!reader.AtEndOfInput()) {
    // How the whole-block path keeps to the line-by-line one: ListingReader::DataLineUnits.
    if constexpr (Path == ReadPath::WholeBlock) {
      const auto units = reader.DataLineUnits();
      if (!units.empty()) watch.DataLines(lines + 1, units);
      const std::size_t taken = units.empty() ? 0 : builder.PutDataLines(units);
      if (taken > 0) {
        reader.TakeUnits(taken);
        lines += taken;
        continue;
      }
    }
    const LineKind kind = KindOfLine(reader.ReadListingLine());
    ++lines;
    watch.Line(lines, kind, reader);
    PutListingLine(builder, kind, reader.LineValue());
  }
  builder.Finish();
  return lines;
}

}  // namespace hexconv
