// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/line_writer.h"
#include "core/record_line.h"

namespace hexconv {

/// Motorola S-records with 16-bit addresses: S1 for data, S9 for the end. Each checksum makes
/// the bytes of its line, from the count on, add up to FF modulo 256.
/// Each piece of a line comes with the location where a failed write of it stops the run.
struct SRecordLines {
  /// The count also counts the two address bytes and the checksum.
  static constexpr unsigned CountedBytes = 3;

  /// The S1 line.
  static constexpr auto DataLine = std::to_array<Piece>({
      {2, {0x0003, 0x0001}, Piece::Once},          // "S1"
      {2, {0x0003, 0x0002}, Piece::Once},          // the count
      {4, {0x0003, 0x0003}, Piece::Once},          // the address
      {2, {0x0003, 0x0004}, Piece::EachDataByte},  // each data byte
      {2, {0x0003, 0x0005}, Piece::Once},          // the checksum
      {2, {0x0003, 0x0006}, Piece::Once},          // CR LF
  });

  /// The S9 line.
  static constexpr auto EndLine = std::to_array<Piece>({
      {2, {0x0003, 0x0011}, Piece::Once},  // "S9"
      {2, {0x0003, 0x0012}, Piece::Once},  // the count 03
      {4, {0x0003, 0x0013}, Piece::Once},  // the start address
      {2, {0x0003, 0x0014}, Piece::Once},  // the checksum
      {2, {0x0003, 0x0015}, Piece::Once},  // CR LF
  });

  /// The S1 line of 1 to MaxRecordBytes `bytes` at `address`, with their upper-case
  /// `digits`, put at `out`. Returns its length. `Count` is MaxRecordBytes for a whole record,
  /// dynamic for the others.
  template <std::size_t Count>
  static std::size_t EncodeDataLine(std::uint8_t* out, std::uint16_t address,
                                    std::span<const std::uint8_t, Count> bytes,
                                    std::span<const std::uint8_t, DigitCount(Count)> digits) {
    const auto count = static_cast<unsigned>(bytes.size()) + CountedBytes;
    unsigned sum = count + (address >> 8U) + (address & 0xFFU);
    std::uint8_t* end = line::Put(out, "S1");
    end = line::PutHexByte(end, count);
    end = line::PutHexWord(end, address);
    end = line::PutData(end, bytes, digits, sum);
    end = line::PutHexByte(end, ~sum);
    end = line::Put(end, "\r\n");
    return static_cast<std::size_t>(end - out);
  }

  /// The S9 line, which carries `startAddress`, put at `out`. Returns its length.
  static std::size_t EncodeEndLine(std::uint8_t* out, std::uint16_t startAddress) {
    const unsigned sum = CountedBytes + (startAddress >> 8U) + (startAddress & 0xFFU);
    std::uint8_t* end = line::Put(out, "S9");
    end = line::PutHexByte(end, CountedBytes);
    end = line::PutHexWord(end, startAddress);
    end = line::PutHexByte(end, ~sum);
    end = line::Put(end, "\r\n");
    return static_cast<std::size_t>(end - out);
  }
};

/// Writes records as Motorola S-records.
using SRecordWriter = LineWriter<SRecordLines>;

}  // namespace hexconv
