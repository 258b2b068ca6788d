// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "core/location.h"
#include "core/output_stream.h"
#include "core/record_writer.h"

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

/// Writes records as Intel HEX lines with 16-bit addresses: type 00 for data, 01 for the end.
class IntelHexWriter final : public RecordWriter {
 public:
  explicit IntelHexWriter(OutputStream& output) : output_(output) {}

  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) override;
  void WriteDataRecordFromDigits(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                 std::span<const std::uint8_t> digits) override;
  void WriteEndRecord(std::uint16_t startAddress) override;

 private:
  OutputStream& output_;
};

}  // namespace hexconv
