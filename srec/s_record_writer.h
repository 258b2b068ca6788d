// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "core/location.h"
#include "core/output_stream.h"
#include "core/record_writer.h"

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

/// Writes records as Motorola S-records with 16-bit addresses: S1 for data, S9 for the end.
class SRecordWriter final : public RecordWriter {
 public:
  explicit SRecordWriter(OutputStream& output) : output_(output) {}

  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) override;
  void WriteDataRecordFromDigits(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                 std::span<const std::uint8_t> digits) override;
  void WriteEndRecord(std::uint16_t startAddress) override;

 private:
  OutputStream& output_;
};

}  // namespace hexconv
