// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/line_writer.h"
#include "core/location.h"
#include "core/record_line.h"

namespace hexconv {

/// Where the S-record writer can stop: one value per piece of each record line.
namespace locations {
inline constexpr Location SrecDataType{0x0003, 0x0001};
inline constexpr Location SrecDataCount{0x0003, 0x0002};
inline constexpr Location SrecDataAddress{0x0003, 0x0003};
inline constexpr Location SrecDataByte{0x0003, 0x0004};
inline constexpr Location SrecDataChecksum{0x0003, 0x0005};
inline constexpr Location SrecDataLineEnd{0x0003, 0x0006};
inline constexpr Location SrecEndType{0x0003, 0x0011};
inline constexpr Location SrecEndCount{0x0003, 0x0012};
inline constexpr Location SrecEndAddress{0x0003, 0x0013};
inline constexpr Location SrecEndChecksum{0x0003, 0x0014};
inline constexpr Location SrecEndLineEnd{0x0003, 0x0015};
}  // namespace locations

/// Motorola S-records with 16-bit addresses: S1 for data, S9 for the end. Each checksum makes
/// the bytes of its line, from the count on, add up to FF modulo 256.
struct SRecordLines {
  /// The count also counts the two address bytes and the checksum.
  static constexpr unsigned CountedBytes = 3;

  /// "S1", count, address, the data bytes, checksum, CR LF.
  static constexpr auto DataLine = std::to_array<Piece>({
      {2, locations::SrecDataType, Piece::Once},
      {2, locations::SrecDataCount, Piece::Once},
      {4, locations::SrecDataAddress, Piece::Once},
      {2, locations::SrecDataByte, Piece::EachDataByte},
      {2, locations::SrecDataChecksum, Piece::Once},
      {2, locations::SrecDataLineEnd, Piece::Once},
  });

  /// "S9", count 03, start address, checksum, CR LF.
  static constexpr auto EndLine = std::to_array<Piece>({
      {2, locations::SrecEndType, Piece::Once},
      {2, locations::SrecEndCount, Piece::Once},
      {4, locations::SrecEndAddress, Piece::Once},
      {2, locations::SrecEndChecksum, Piece::Once},
      {2, locations::SrecEndLineEnd, Piece::Once},
  });

  /// The S1 line of 1 to MaxRecordBytes `bytes` at `address`, with their upper-case
  /// `digits`, put at `out`. Returns its length.
  static std::size_t EncodeDataLine(std::uint8_t* out, std::uint16_t address,
                                    std::span<const std::uint8_t> bytes,
                                    std::span<const std::uint8_t> digits) {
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
