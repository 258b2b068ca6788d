// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/record_writer.h"

namespace hexconv {

/// Gathers data bytes into records of at most MaxRecordBytes and hands each closed record,
/// and at the end the end record, to its writer.
class RecordBuilder {
 public:
  explicit RecordBuilder(RecordWriter& writer) : writer_(writer) {}

  /// Back to the state of a new run: all addresses 0, no open bytes.
  void Reset() {
    currentAddress_ = 0;
    recordAddress_ = 0;
    recordCount_ = 0;
    startAddress_ = 0;
  }

  /// Moves the load address; a move elsewhere closes the open record.
  void SetOrigin(std::uint16_t address) {
    if (address == currentAddress_) return;
    FlushRecord();
    currentAddress_ = address;
    recordAddress_ = address;
  }

  /// Sets the start address that the end record carries.
  void SetStart(std::uint16_t address) { startAddress_ = address; }

  /// Appends the low 8 bits of `value` at the current address.
  void PutByte(std::uint16_t value) {
    if (static_cast<std::size_t>(recordCount_) == MaxRecordBytes) FlushRecord();
    recordBuffer_[static_cast<std::size_t>(recordCount_)] = static_cast<std::uint8_t>(value);
    ++recordCount_;
    ++currentAddress_;
  }

  /// PutByte for each of `bytes` in turn, a record's worth at a time.
  void PutBytes(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      if (static_cast<std::size_t>(recordCount_) == MaxRecordBytes) FlushRecord();
      const auto count = static_cast<std::size_t>(recordCount_);
      const std::size_t take = std::min(bytes.size(), MaxRecordBytes - count);
      std::memcpy(recordBuffer_.data() + count, bytes.data(), take);
      recordCount_ = static_cast<std::int16_t>(count + take);
      currentAddress_ = static_cast<std::uint16_t>(currentAddress_ + take);
      bytes = bytes.subspan(take);
    }
  }

  /// Writes the open record, if it holds any byte, and opens an empty one at the current address.
  void FlushRecord();

  /// Writes the open record, if any, and then the end record.
  void Finish() {
    FlushRecord();
    writer_.WriteEndRecord(startAddress_);
  }

  std::uint16_t CurrentAddress() const { return currentAddress_; }
  std::uint16_t RecordAddress() const { return recordAddress_; }
  std::int16_t RecordCount() const { return recordCount_; }
  std::uint16_t StartAddress() const { return startAddress_; }

 private:
  RecordWriter& writer_;
  std::uint16_t currentAddress_ = 0;
  std::uint16_t recordAddress_ = 0;
  std::int16_t recordCount_ = 0;
  std::array<std::uint8_t, MaxRecordBytes> recordBuffer_{};
  std::uint16_t startAddress_ = 0;
};

}  // namespace hexconv
