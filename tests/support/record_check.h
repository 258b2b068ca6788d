// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/parsed_record.h"

namespace hexconv {

/// What a hex file holds: its data records in order, and the start address.
struct DecodedRecords {
  std::vector<std::pair<unsigned, std::string>> records;  ///< address, data bytes as hex text
  unsigned start = 0;
  bool operator==(const DecodedRecords&) const = default;
};

/// Decodes `text` by its format's parser `parse` into `decoded`, and checks every line as the
/// converters write it: a record that the parser takes, ended by CR LF, in upper case, a data
/// record of 1 to 32 bytes or the end record, one of them, last, and 16 bits of address alone.
/// Returns the first fault found, with its line, or an empty string.
std::string DecodeRecords(std::string_view text, LineParser parse, DecodedRecords& decoded);

/// A record as a test shows it: "Data 0100 3EC9", "End 0100 (0100)", "Address 00120000 wide",
/// or "fault: TEXT".
std::string Described(const ParsedRecord& record);

/// The data bytes of `record` as upper-case hex text.
std::string DataText(const ParsedRecord& record);

}  // namespace hexconv
