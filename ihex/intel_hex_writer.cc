// SPDX-License-Identifier: MIT
#include "ihex/intel_hex_writer.h"

#include "core/hex.h"

namespace hexconv {

namespace {

constexpr int DataType = 0x00;
constexpr int EndType = 0x01;

}  // namespace

// The checksum makes the bytes of the line, from the count on, add up to 0 modulo 256.
void IntelHexWriter::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) {
  WriteData(address, bytes, {});
}

void IntelHexWriter::WriteDataRecordFromDigits(std::uint16_t address,
                                               std::span<const std::uint8_t> bytes,
                                               std::span<const std::uint8_t> digits) {
  WriteData(address, bytes, digits);
}

void IntelHexWriter::WriteData(std::uint16_t address, std::span<const std::uint8_t> bytes,
                               std::span<const std::uint8_t> digits) {
  using namespace locations;
  const auto count = static_cast<unsigned>(bytes.size());
  output_.Write(":", IhexDataMark);
  output_.Write(HexByte(static_cast<int>(count)), IhexDataCount);
  output_.Write(HexWord(address), IhexDataAddress);
  output_.Write(HexByte(DataType), IhexDataType);
  unsigned sum = count + (address >> 8U) + (address & 0xFFU);
  sum += output_.WriteHexBytes(bytes, IhexDataByte, digits);
  output_.Write(HexByte(static_cast<int>(0U - sum)), IhexDataChecksum);
  output_.Write("\r\n", IhexDataLineEnd);
}

void IntelHexWriter::WriteEndRecord(std::uint16_t startAddress) {
  using namespace locations;
  output_.Write(":", IhexEndMark);
  output_.Write(HexByte(0), IhexEndCount);
  output_.Write(HexWord(startAddress), IhexEndAddress);
  output_.Write(HexByte(EndType), IhexEndType);
  const unsigned sum = (startAddress >> 8U) + (startAddress & 0xFFU) + EndType;
  output_.Write(HexByte(static_cast<int>(0U - sum)), IhexEndChecksum);
  output_.Write("\r\n", IhexEndLineEnd);
}

}  // namespace hexconv
