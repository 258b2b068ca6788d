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

/// A format's rules for one record line (without its CR LF): checks it as the program writes
/// it, adds what it holds to `decoded`, and marks the end record in `ended`. Returns the
/// fault, or an empty text.
using RecordRules = std::string_view (*)(std::string_view line, DecodedRecords& decoded,
                                         bool& ended);

/// Intel HEX: type 00 with 1 to 32 bytes, then one type 01 with none.
std::string_view IntelHexRules(std::string_view line, DecodedRecords& decoded, bool& ended);

/// S-records: S1 with 1 to 32 bytes, then one S9 with the address alone.
std::string_view SRecordRules(std::string_view line, DecodedRecords& decoded, bool& ended);

/// Decodes `text` by `rules` into `decoded`, and checks every line as the programs write it:
/// ended by CR LF, upper-case digits, the count that the length gives, the checksum, 1 to 32
/// bytes in a data record, and one end record, the last line. Returns the first fault found,
/// with its line, or an empty string.
std::string DecodeRecords(std::string_view text, RecordRules rules, DecodedRecords& decoded);

}  // namespace hexconv
