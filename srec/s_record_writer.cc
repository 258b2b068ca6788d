// SPDX-License-Identifier: MIT
#include "srec/s_record_writer.h"

#include "core/hex.h"

namespace hexconv {

namespace {

/// The count field also counts the two address bytes and the checksum.
constexpr unsigned CountedBytes = 3;

}  // namespace

// The checksum makes the bytes of the line, from the count on, add up to FF modulo 256.
void SRecordWriter::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) {
  WriteData(address, bytes, {});
}

void SRecordWriter::WriteDataRecordFromDigits(std::uint16_t address,
                                              std::span<const std::uint8_t> bytes,
                                              std::span<const std::uint8_t> digits) {
  WriteData(address, bytes, digits);
}

void SRecordWriter::WriteData(std::uint16_t address, std::span<const std::uint8_t> bytes,
                              std::span<const std::uint8_t> digits) {
  using namespace locations;
  const auto count = static_cast<unsigned>(bytes.size()) + CountedBytes;
  output_.Write("S1", SrecDataType);
  output_.Write(HexByte(static_cast<int>(count)), SrecDataCount);
  output_.Write(HexWord(address), SrecDataAddress);
  unsigned sum = count + (address >> 8U) + (address & 0xFFU);
  sum += output_.WriteHexBytes(bytes, SrecDataByte, digits);
  output_.Write(HexByte(static_cast<int>(~sum)), SrecDataChecksum);
  output_.Write("\r\n", SrecDataLineEnd);
}

void SRecordWriter::WriteEndRecord(std::uint16_t startAddress) {
  using namespace locations;
  output_.Write("S9", SrecEndType);
  output_.Write(HexByte(static_cast<int>(CountedBytes)), SrecEndCount);
  output_.Write(HexWord(startAddress), SrecEndAddress);
  const unsigned sum = CountedBytes + (startAddress >> 8U) + (startAddress & 0xFFU);
  output_.Write(HexByte(static_cast<int>(~sum)), SrecEndChecksum);
  output_.Write("\r\n", SrecEndLineEnd);
}

}  // namespace hexconv
