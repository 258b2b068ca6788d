// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/line_writer.h"
#include "core/record_line.h"

namespace hexconv {

/// Intel HEX lines with 16-bit addresses: type 00 for data, 01 for the end. Each checksum
/// makes the bytes of its line, from the count on, add up to 0 modulo 256.
/// Each piece of a line comes with the location where a failed write of it stops the run.
struct IntelHexLines {
  static constexpr unsigned DataType = 0x00;
  static constexpr unsigned EndType = 0x01;

  /// The data line.
  static constexpr auto DataLine = std::to_array<Piece>({
      {1, {0x0002, 0x0001}, Piece::Once},          // the colon
      {2, {0x0002, 0x0002}, Piece::Once},          // the byte count
      {4, {0x0002, 0x0003}, Piece::Once},          // the address
      {2, {0x0002, 0x0004}, Piece::Once},          // the record type
      {2, {0x0002, 0x0005}, Piece::EachDataByte},  // each data byte
      {2, {0x0002, 0x0006}, Piece::Once},          // the checksum
      {2, {0x0002, 0x0007}, Piece::Once},          // CR LF
  });

  /// The end line.
  static constexpr auto EndLine = std::to_array<Piece>({
      {1, {0x0002, 0x0011}, Piece::Once},  // the colon
      {2, {0x0002, 0x0012}, Piece::Once},  // the byte count 00
      {4, {0x0002, 0x0013}, Piece::Once},  // the start address
      {2, {0x0002, 0x0014}, Piece::Once},  // the record type
      {2, {0x0002, 0x0015}, Piece::Once},  // the checksum
      {2, {0x0002, 0x0016}, Piece::Once},  // CR LF
  });

  /// The data line of 1 to MaxRecordBytes `bytes` at `address`, with their upper-case
  /// `digits`, put at `out`. Returns its length. `Count` is MaxRecordBytes for a whole record,
  /// dynamic for the others.
  template <std::size_t Count>
  static std::size_t EncodeDataLine(std::uint8_t* out, std::uint16_t address,
                                    std::span<const std::uint8_t, Count> bytes,
                                    std::span<const std::uint8_t, DigitCount(Count)> digits) {
    const auto count = static_cast<unsigned>(bytes.size());
    unsigned sum = count + (address >> 8U) + (address & 0xFFU) + DataType;
    std::uint8_t* end = line::Put(out, ":");
    end = line::PutHexByte(end, count);
    end = line::PutHexWord(end, address);
    end = line::PutHexByte(end, DataType);
    end = line::PutData(end, bytes, digits, sum);
    end = line::PutHexByte(end, 0U - sum);
    end = line::Put(end, "\r\n");
    return static_cast<std::size_t>(end - out);
  }

  /// The end line, which carries `startAddress`, put at `out`. Returns its length.
  static std::size_t EncodeEndLine(std::uint8_t* out, std::uint16_t startAddress) {
    const unsigned sum = (startAddress >> 8U) + (startAddress & 0xFFU) + EndType;
    std::uint8_t* end = line::Put(out, ":");
    end = line::PutHexByte(end, 0);
    end = line::PutHexWord(end, startAddress);
    end = line::PutHexByte(end, EndType);
    end = line::PutHexByte(end, 0U - sum);
    end = line::Put(end, "\r\n");
    return static_cast<std::size_t>(end - out);
  }
};

/// Writes records as Intel HEX lines.
using IntelHexWriter = LineWriter<IntelHexLines>;

}  // namespace hexconv
