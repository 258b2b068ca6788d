// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/output_stream.h"
#include "core/record_writer.h"
#include "core/vector_ops.h"

namespace hexconv {

/// A RecordWriter made of a format's `Lines`: the layout of each record line (DataLine,
/// EndLine) and a pure encoder for each (EncodeDataLine, EncodeEndLine), which puts the line
/// at a given place and returns its length. The output stream writes the line by its layout.
/// A data record's digits are the listing's own where it gives them, else encoded here.
/// Final, so that its destructor need not be virtual (see RecordWriter's).
template <class Lines>
// NOLINTNEXTLINE(cppcoreguidelines-virtual-class-destructor)
class LineWriter final : public RecordWriter {
 public:
  explicit LineWriter(OutputStream& output) : output_(output) {}

  /// Out of line: the records of a listing's data lines come with their digits, and this one
  /// kept in the builder's code would push it out of line instead.
  [[gnu::noinline]] void WriteDataRecord(std::uint16_t address,
                                         std::span<const std::uint8_t> bytes) override {
    // The interface's promise, said so that the compiler sees the digits stay in their array.
    bytes = bytes.first(std::min(bytes.size(), MaxRecordBytes));
    std::array<std::uint8_t, 2 * MaxRecordBytes> digits{};
    vector_ops::EncodeHexPairs(bytes, digits.data());
    output_.template TakeLine<Lines::DataLine>(Lines::EncodeDataLine(
        output_.LineSpace(), address, bytes, std::span(digits.data(), 2 * bytes.size())));
  }

  void WriteDataRecordFromDigits(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                 std::span<const std::uint8_t> digits) override {
    std::uint8_t* const line = output_.LineSpace();
    // A whole record, the common line, with its length known here.
    const std::size_t size = bytes.size() == MaxRecordBytes
                                 ? Lines::EncodeDataLine(line, address, bytes.first(MaxRecordBytes),
                                                         digits.first(2 * MaxRecordBytes))
                                 : Lines::EncodeDataLine(line, address, bytes, digits);
    output_.template TakeLine<Lines::DataLine>(size);
  }

  void WriteEndRecord(std::uint16_t startAddress) override {
    output_.template TakeLine<Lines::EndLine>(
        Lines::EncodeEndLine(output_.LineSpace(), startAddress));
  }

 private:
  OutputStream& output_;
};

}  // namespace hexconv
