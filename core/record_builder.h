// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/hex.h"
#include "core/record_writer.h"
#include "core/vector_ops.h"

namespace hexconv {

/// Gathers data bytes, with their upper-case digits, into records of at most MaxRecordBytes
/// and hands each closed record, and at the end the end record, to its writer.
template <RecordWriter Writer>
class RecordBuilder {
 public:
  explicit RecordBuilder(Writer& writer) : writer_(writer) {}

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
    const auto count = static_cast<std::size_t>(recordCount_);
    recordBuffer_[count] = static_cast<std::uint8_t>(value);
    std::memcpy(recordDigits_.data() + 2 * count, HexByte(value).data(), 2);
    ++recordCount_;
    ++currentAddress_;
  }

  /// PutByte of each leading two-digit data line of `units` (4 bytes each, readable for
  /// vector_ops::ReadSlack past their end), at most MaxRecordBytes; returns how many.
  /// Flattened: the record it closes is encoded and written by code inlined here, as the
  /// inliner's budget would otherwise decide by a format's line (an Intel line, one piece
  /// longer, went out of line, which tests/instructions_test.sh would now see).
  [[gnu::flatten]] std::size_t PutDataLines(std::span<const std::uint8_t> units) {
    const auto count = static_cast<std::size_t>(recordCount_);
    const std::size_t got =
        vector_ops::DecodeDataLines(units.data(), std::min(units.size() / 4, MaxRecordBytes),
                                    recordBuffer_.data() + count, recordDigits_.data() + 2 * count);
    if (count + got <= MaxRecordBytes) {
      recordCount_ = static_cast<std::int16_t>(count + got);
      currentAddress_ = static_cast<std::uint16_t>(currentAddress_ + got);
      return got;
    }
    const std::size_t rest = count + got - MaxRecordBytes;
    recordCount_ = static_cast<std::int16_t>(MaxRecordBytes);
    currentAddress_ = static_cast<std::uint16_t>(currentAddress_ + (MaxRecordBytes - count));
    FlushRecord();
    std::memcpy(recordBuffer_.data(), recordBuffer_.data() + MaxRecordBytes, MaxRecordBytes);
    std::memcpy(recordDigits_.data(), recordDigits_.data() + 2 * MaxRecordBytes,
                2 * MaxRecordBytes);
    recordCount_ = static_cast<std::int16_t>(rest);
    currentAddress_ = static_cast<std::uint16_t>(currentAddress_ + rest);
    return got;
  }

  /// Writes the open record, if it holds any byte, and opens an empty one at the current address.
  void FlushRecord() {
    const auto count = static_cast<std::size_t>(recordCount_);
    if (count > 0) {
      writer_.WriteDataRecord(recordAddress_, std::span(recordBuffer_.data(), count),
                              std::span(recordDigits_.data(), 2 * count));
    }
    recordCount_ = 0;
    recordAddress_ = currentAddress_;
  }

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
  Writer& writer_;
  std::uint16_t currentAddress_ = 0;
  std::uint16_t recordAddress_ = 0;
  std::int16_t recordCount_ = 0;
  // Room past a record for another that PutDataLines decodes, and DecodeDataLines' slack.
  std::array<std::uint8_t, 2 * MaxRecordBytes + vector_ops::WriteSlack> recordBuffer_{};
  // The digits of recordBuffer_'s bytes, upper-cased, two each.
  std::array<std::uint8_t, 2 * (2 * MaxRecordBytes + vector_ops::WriteSlack)> recordDigits_{};
  std::uint16_t startAddress_ = 0;
};

}  // namespace hexconv
