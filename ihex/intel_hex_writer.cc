// SPDX-License-Identifier: MIT
#include "ihex/intel_hex_writer.h"

#include <cstring>

#include "core/hex.h"
#include "core/vector_ops.h"

namespace hexconv {

namespace {

// Being zero, this type is left out of the checksum sums of data records; another value would have
// to be added there.
constexpr int DataType = 0x00;
constexpr int EndType = 0x01;

// The line as its pieces would write it, put together in the output buffer.
inline void WriteDataLine(OutputStream& output, std::uint8_t* line, std::uint16_t address,
                          std::span<const std::uint8_t> bytes,
                          std::span<const std::uint8_t> digits) {
  using namespace locations;
  // Places after the data are worked out from this count, so digits must hold exactly two
  // characters for each byte.
  const std::size_t count = bytes.size();
  // For 02 33 7A at 0030 the sum is 03 + 00 + 30 + 02 + 33 + 7A = E2 hex, and the checksum is 1E.
  const unsigned sum = static_cast<unsigned>(count) + (address >> 8U) + (address & 0xFFU) +
                       vector_ops::SumBytes(bytes);
  line[0] = ':';
  std::memcpy(line + 1, HexByte(static_cast<int>(count)).data(), 2);
  std::memcpy(line + 3, HexByte(address >> 8U).data(), 2);
  // The whole address is passed, and only its low byte belongs here; the high byte was written
  // just before.
  std::memcpy(line + 5, HexByte(address).data(), 2);
  std::memcpy(line + 7, HexByte(DataType).data(), 2);
  vector_ops::CopyShort(line + 9, digits.data(), digits.size());
  std::memcpy(line + 9 + 2 * count, HexByte(static_cast<int>(0U - sum)).data(), 2);
  line[11 + 2 * count] = '\r';
  line[12 + 2 * count] = '\n';
  // The function maps a position in the line to the location of the piece that covers it. With 3
  // bytes the data ends at 15, the checksum at 17 and the line at 19.
  output.TakeLine(13 + 2 * count, [count](std::size_t need) {
    // The pieces end 1, 3, 7 and 9 bytes into the line, then every 2.
    if (need <= 1) return IhexDataMark;
    if (need <= 3) return IhexDataCount;
    if (need <= 7) return IhexDataAddress;
    if (need <= 9) return IhexDataType;
    if (need <= 9 + 2 * count) return IhexDataByte;
    if (need <= 11 + 2 * count) return IhexDataChecksum;
    return IhexDataLineEnd;
  });
}

}  // namespace

void IntelHexWriter::WriteDataRecordFromDigits(std::uint16_t address,
                                               std::span<const std::uint8_t> bytes,
                                               std::span<const std::uint8_t> digits) {
  // Without space for a line in the buffer, the record is written piece by piece below; both ways
  // must give the same characters and locations.
  if (std::uint8_t* line = output_.LineSpace()) {
    // A whole record, the common line, with its length known here.
    if (bytes.size() == MaxRecordBytes) {
      // The sizes already match, so the cuts change no output; digits must hold at least twice
      // MaxRecordBytes.
      WriteDataLine(output_, line, address, bytes.first(MaxRecordBytes),
                    digits.first(2 * MaxRecordBytes));
    } else {
      WriteDataLine(output_, line, address, bytes, digits);
    }
    return;
  }
  WriteDataRecord(address, bytes);
}

// The checksum makes the bytes of the line, from the count on, add up to 0 modulo 256.
void IntelHexWriter::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) {
  using namespace locations;
  const auto count = static_cast<unsigned>(bytes.size());
  output_.Write(":", IhexDataMark);
  output_.Write(HexByte(static_cast<int>(count)), IhexDataCount);
  output_.Write(HexWord(address), IhexDataAddress);
  output_.Write(HexByte(DataType), IhexDataType);
  unsigned sum = count + (address >> 8U) + (address & 0xFFU);
  // Writing the data also yields its sum, so this must come before the checksum.
  sum += output_.WriteHexBytes(bytes, IhexDataByte);
  output_.Write(HexByte(static_cast<int>(0U - sum)), IhexDataChecksum);
  output_.Write("\r\n", IhexDataLineEnd);
}

// The start address takes the address field, and no data follows. For 0100 the sum is 01 + 00 + 01
// = 02, which gives :00010001FE.
void IntelHexWriter::WriteEndRecord(std::uint16_t startAddress) {
  using namespace locations;
  output_.Write(":", IhexEndMark);
  output_.Write(HexByte(0), IhexEndCount);
  output_.Write(HexWord(startAddress), IhexEndAddress);
  output_.Write(HexByte(EndType), IhexEndType);
  // The count is zero and adds nothing, but the type does count here.
  const unsigned sum = (startAddress >> 8U) + (startAddress & 0xFFU) + EndType;
  output_.Write(HexByte(static_cast<int>(0U - sum)), IhexEndChecksum);
  output_.Write("\r\n", IhexEndLineEnd);
}

}  // namespace hexconv
