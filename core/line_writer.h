// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/output_stream.h"
#include "core/record_writer.h"

namespace hexconv {

/// A RecordWriter made of a format's `Lines`: the layout of each record line (DataLine,
/// EndLine) and a pure encoder for each (EncodeDataLine, EncodeEndLine), which puts the line
/// at a given place and returns its length. The output stream writes the line by its layout.
template <class Lines>
class LineWriter {
 public:
  explicit LineWriter(OutputStream& output) : output_(output) {}

  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> digits) {
    std::uint8_t* const line = output_.LineSpace();
    // A whole record, the common line, encoded by the encoders' instance for MaxRecordBytes,
    // whose copy and sum have their length fixed when compiled.
    const std::size_t size =
        bytes.size() == MaxRecordBytes
            ? Lines::EncodeDataLine(line, address, bytes.first<MaxRecordBytes>(),
                                    digits.first<2 * MaxRecordBytes>())
            : Lines::EncodeDataLine(line, address, bytes, digits);
    output_.template TakeLine<Lines::DataLine>(size);
  }

  void WriteEndRecord(std::uint16_t startAddress) {
    output_.template TakeLine<Lines::EndLine>(
        Lines::EncodeEndLine(output_.LineSpace(), startAddress));
  }

 private:
  OutputStream& output_;
};

}  // namespace hexconv
