// SPDX-License-Identifier: MIT
#include "srec/s_record_writer.h"

#include <cstring>

#include "core/hex.h"
#include "core/vector_ops.h"

namespace hexconv {

namespace {

/// The count field also counts the two address bytes and the checksum.
constexpr unsigned CountedBytes = 3;

// The line as its pieces would write it, put together in the output buffer.
inline void WriteDataLine(OutputStream& output, std::uint8_t* line, std::uint16_t address,
                          std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> digits) {
  using namespace locations;
  const std::size_t size = bytes.size();
  const auto count = static_cast<unsigned>(size) + CountedBytes;
  const unsigned sum = count + (address >> 8U) + (address & 0xFFU) + vector_ops::SumBytes(bytes);
  line[0] = 'S';
  line[1] = '1';
  std::memcpy(line + 2, HexByte(static_cast<int>(count)).data(), 2);
  std::memcpy(line + 4, HexByte(address >> 8U).data(), 2);
  std::memcpy(line + 6, HexByte(address).data(), 2);
  vector_ops::CopyShort(line + 8, digits.data(), digits.size());
  std::memcpy(line + 8 + 2 * size, HexByte(static_cast<int>(~sum)).data(), 2);
  line[10 + 2 * size] = '\r';
  line[11 + 2 * size] = '\n';
  output.TakeLine(12 + 2 * size, [size](std::size_t need) {
    // The pieces end 2, 4 and 8 bytes into the line, then every 2.
    if (need <= 2) return SrecDataType;
    if (need <= 4) return SrecDataCount;
    if (need <= 8) return SrecDataAddress;
    if (need <= 8 + 2 * size) return SrecDataByte;
    if (need <= 10 + 2 * size) return SrecDataChecksum;
    return SrecDataLineEnd;
  });
}

}  // namespace

void SRecordWriter::WriteDataRecordFromDigits(std::uint16_t address,
                                              std::span<const std::uint8_t> bytes,
                                              std::span<const std::uint8_t> digits) {
  if (std::uint8_t* line = output_.LineSpace()) {
    // A whole record, the common line, with its length known here.
    if (bytes.size() == MaxRecordBytes) {
      WriteDataLine(output_, line, address, bytes.first(MaxRecordBytes),
                    digits.first(2 * MaxRecordBytes));
    } else {
      WriteDataLine(output_, line, address, bytes, digits);
    }
    return;
  }
  WriteDataRecord(address, bytes);
}

// The checksum makes the bytes of the line, from the count on, add up to FF modulo 256.
void SRecordWriter::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) {
  using namespace locations;
  const auto count = static_cast<unsigned>(bytes.size()) + CountedBytes;
  output_.Write("S1", SrecDataType);
  output_.Write(HexByte(static_cast<int>(count)), SrecDataCount);
  output_.Write(HexWord(address), SrecDataAddress);
  unsigned sum = count + (address >> 8U) + (address & 0xFFU);
  sum += output_.WriteHexBytes(bytes, SrecDataByte);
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
