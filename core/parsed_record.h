// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hexconv {

/// One line of a hex file as its format's parser reads it: what kind of record it is, its
/// address of up to 32 bits and its data, or why the line is not a sound record. What a caller
/// accepts of it (a 16-bit listing, 32-bit memory) is the caller's to say.
struct ParsedRecord {
  enum class Kind : std::uint8_t {
    Data,     ///< Data at `address` on.
    Header,   ///< A header's bytes (S0), which hold no data.
    Address,  ///< A new extended address for the data after it (Intel HEX 02 and 04).
    Count,    ///< A count of the data records before it, which the parser checked (S5, S6).
    Start,    ///< A start address that the end record carries on (Intel HEX 03 and 05).
    End,      ///< The end record, with the start address of the file.
  };

  /// The most bytes that a record's data holds: a byte count of 255, all of it data.
  static constexpr std::size_t MaxData = 255;

  Kind kind = Kind::Data;
  std::uint8_t type = 0;  ///< The type as the line writes it: 0x00 to 0x05, or 0 to 9 for S0 to S9.
  std::uint32_t address = 0;
  /// More than 16 bits of address: an S2, S3, S7 or S8 record, an Intel HEX start record (and
  /// the end record that carries one on), or data under an 02 or 04 record, whose address is
  /// the base plus the offset. Data that is not wide runs on from FFFF to 0000.
  bool wide = false;
  /// The start address as a fault would show it: "0012:0034 is 0154" for an Intel HEX 03.
  std::string addressText;
  /// Why the line is not a sound record, when the rest says nothing; empty when it is one.
  std::string fault;
  /// The line has its format's frame whatever its fault: its mark, hex digits, the byte count
  /// that its length gives and a checksum that its bytes give. A file of such lines is a file
  /// of that format even where a type is one that no reader knows.
  bool framed = false;
  std::array<std::uint8_t, MaxData> bytes{};
  std::size_t size = 0;

  /// The record's data bytes, or a header's.
  std::span<const std::uint8_t> Data() const { return std::span(bytes.data(), size); }
};

/// A format's parser of one line by itself (without its line end).
using LineParser = ParsedRecord (*)(std::span<const std::uint8_t> line);

/// What the tools know of a record format apart from its parser: how a line of it starts, and
/// how a fault names one.
struct RecordFormat {
  std::uint8_t mark;        ///< The first character of every record: ':' or 'S'.
  std::string_view record;  ///< "an Intel HEX record", as the faults name one.
};

}  // namespace hexconv

/// What the formats' parsers share: the bytes of a line and the pieces of their fault texts.
namespace hexconv::record_parsing {

/// The bytes that a line's digits give: as many as a record can hold are kept, and `size`
/// counts them all, so that a line too long for its byte count is told as such.
struct LineBytes {
  /// The longest record: Intel HEX's byte count, address, type, 255 data bytes and checksum.
  static constexpr std::size_t MaxRecord = 1 + 2 + 1 + ParsedRecord::MaxData + 1;

  std::array<std::uint8_t, MaxRecord> bytes{};
  std::size_t size = 0;

  /// The bytes kept, all of them when the line is no longer than a record can be.
  std::span<const std::uint8_t> Kept() const {
    return std::span(bytes.data(), std::min(size, bytes.size()));
  }
};

/// A line that is no sound record, for `fault`; `framed` as ParsedRecord has it.
ParsedRecord Faulty(std::string fault, bool framed = false);

/// The bytes that the digits of `line` from `first` on give, two digits a byte, into `out`.
/// Returns the fault when one is not a hex digit or they are odd in number, else empty.
std::string Decode(std::span<const std::uint8_t> line, std::size_t first, LineBytes& out);

/// A byte as a fault shows it: the character, or its value when it is not printable.
std::string Shown(std::uint8_t byte);

/// The value of `bytes`, the first the highest.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes);

/// The low 8 bits of the sum of `bytes`.
std::uint8_t Sum(std::span<const std::uint8_t> bytes);

}  // namespace hexconv::record_parsing
