// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/parsed_record.h"

namespace hexconv {

/// Reads Intel HEX records strictly, one line at a time: types 00 to 05, with the 20-bit and
/// 32-bit addresses of the 02 and 04 records and the start addresses of 03 and 05 carried on to
/// the end record (01), after which no record may come.
class IntelHexReader {
 public:
  /// Every record starts with ':'.
  static constexpr RecordFormat Format = {':', "an Intel HEX record"};

  /// The record that `line` (without its line end) holds by itself, with its 16-bit offset as
  /// the address of data and of the end record.
  static ParsedRecord ParseLine(std::span<const std::uint8_t> line);

  /// The record of line `number` of a file, all lines before it read: data under the extended
  /// address in force, and the end record with the start address of an 03 or 05 before it.
  ParsedRecord Read(std::span<const std::uint8_t> line, std::uint64_t number);

  /// Why the file cannot end after the lines read so far, or empty when it can.
  std::string_view EndOfFile() const;

 private:
  std::optional<std::uint32_t> base_;   // of an 02 or 04 record
  std::optional<std::uint32_t> start_;  // of an 03 or 05 record
  std::string startText_;
  std::uint64_t endLine_ = 0;  // the line of the end record, 0 before it
};

}  // namespace hexconv
