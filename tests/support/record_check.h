// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hexconv {

/// What a hex file holds: its data records in order, and the start address.
struct DecodedRecords {
  std::vector<std::pair<unsigned, std::string>> records;  ///< address, data bytes as hex text
  unsigned start = 0;
  bool operator==(const DecodedRecords&) const = default;
};

/// Decodes `text`, S-records if `srec` and else Intel HEX, into `decoded`, and checks every
/// line as the programs write it: ended by CR LF, upper-case digits, the count that the length
/// gives, the checksum, 1 to 32 bytes in a data record, and one end record, the last line.
/// Returns the first fault found, with its line, or an empty string.
std::string DecodeRecords(std::string_view text, bool srec, DecodedRecords& decoded);

}  // namespace hexconv
