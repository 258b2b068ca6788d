// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/parsed_record.h"

namespace hexconv {

/// Reads Motorola S-records strictly, one line at a time: S0 to S9 but S4, with the 16-, 24-
/// and 32-bit addresses of S1 to S3 and S7 to S9; a record count (S5, S6) counts the data
/// records before it, and no record comes after the termination record (S7 to S9).
class SRecordReader {
 public:
  /// Every record starts with 'S'.
  static constexpr RecordFormat Format = {'S', "an S-record"};

  /// The record that `line` (without its line end) holds by itself; a record count is taken
  /// as it stands.
  static ParsedRecord ParseLine(std::span<const std::uint8_t> line);

  /// The record of line `number` of a file, all lines before it read: a record count checked
  /// against the data records before it.
  ParsedRecord Read(std::span<const std::uint8_t> line, std::uint64_t number);

  /// Why the file cannot end here: never, since some tools end S-records without their
  /// termination record.
  static std::string_view EndOfFile() { return {}; }

 private:
  std::uint64_t dataRecords_ = 0;
  std::uint64_t countLine_ = 0;  // the line of the record count, 0 before it
  std::uint64_t endLine_ = 0;    // the line of the termination record, 0 before it
};

}  // namespace hexconv
