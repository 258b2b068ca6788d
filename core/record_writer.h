// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hexconv {

/// The most data bytes in one record.
inline constexpr std::size_t MaxRecordBytes = 32;

/// Where the shared core meets an output format: one call per record line.
struct RecordWriter {
  /// Writes one data record line for 1 to MaxRecordBytes `bytes`, the first at `address`.
  /// The bytes are only valid during the call.
  virtual void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes) = 0;

  /// WriteDataRecord, with the upper-case digits of the bytes beside them, two per byte, as
  /// the listing held them: a writer may copy them out instead of encoding the bytes again.
  virtual void WriteDataRecordFromDigits(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                         std::span<const std::uint8_t> digits) {
    static_cast<void>(digits);
    WriteDataRecord(address, bytes);
  }

  /// Writes the end record line, which carries `startAddress`; always the last line.
  virtual void WriteEndRecord(std::uint16_t startAddress) = 0;

 protected:
  /// Not virtual: no writer is deleted through this interface, and a writer that needs no
  /// work to end gives the run that holds it none to do on its way out.
  ~RecordWriter() = default;
};

}  // namespace hexconv
