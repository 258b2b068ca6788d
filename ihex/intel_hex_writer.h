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

/// Where the Intel HEX writer can stop: one value per piece of each record line.
namespace locations {
inline constexpr Location IhexDataMark{0x0002, 0x0001};
inline constexpr Location IhexDataCount{0x0002, 0x0002};
inline constexpr Location IhexDataAddress{0x0002, 0x0003};
inline constexpr Location IhexDataType{0x0002, 0x0004};
inline constexpr Location IhexDataByte{0x0002, 0x0005};
inline constexpr Location IhexDataChecksum{0x0002, 0x0006};
inline constexpr Location IhexDataLineEnd{0x0002, 0x0007};
inline constexpr Location IhexEndMark{0x0002, 0x0011};
inline constexpr Location IhexEndCount{0x0002, 0x0012};
inline constexpr Location IhexEndAddress{0x0002, 0x0013};
inline constexpr Location IhexEndType{0x0002, 0x0014};
inline constexpr Location IhexEndChecksum{0x0002, 0x0015};
inline constexpr Location IhexEndLineEnd{0x0002, 0x0016};
}  // namespace locations

/// Intel HEX lines with 16-bit addresses: type 00 for data, 01 for the end. Each checksum
/// makes the bytes of its line, from the count on, add up to 0 modulo 256.
struct IntelHexLines {
  static constexpr unsigned DataType = 0x00;
  static constexpr unsigned EndType = 0x01;

  /// ":", count, address, type, the data bytes, checksum, CR LF.
  static constexpr auto DataLine = std::to_array<Piece>({
      {1, locations::IhexDataMark, Piece::Once},
      {2, locations::IhexDataCount, Piece::Once},
      {4, locations::IhexDataAddress, Piece::Once},
      {2, locations::IhexDataType, Piece::Once},
      {2, locations::IhexDataByte, Piece::EachDataByte},
      {2, locations::IhexDataChecksum, Piece::Once},
      {2, locations::IhexDataLineEnd, Piece::Once},
  });

  /// ":", count 00, start address, type, checksum, CR LF.
  static constexpr auto EndLine = std::to_array<Piece>({
      {1, locations::IhexEndMark, Piece::Once},
      {2, locations::IhexEndCount, Piece::Once},
      {4, locations::IhexEndAddress, Piece::Once},
      {2, locations::IhexEndType, Piece::Once},
      {2, locations::IhexEndChecksum, Piece::Once},
      {2, locations::IhexEndLineEnd, Piece::Once},
  });

  /// The data line of 1 to MaxRecordBytes `bytes` at `address`, with their upper-case
  /// `digits`, put at `out`. Returns its length.
  static std::size_t EncodeDataLine(std::uint8_t* out, std::uint16_t address,
                                    std::span<const std::uint8_t> bytes,
                                    std::span<const std::uint8_t> digits) {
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
