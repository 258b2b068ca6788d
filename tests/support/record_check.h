// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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

/// The bytes of `text`, as a parser takes a line.
inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// What a `Reader` makes of the last of `lines`, read in turn as one file, as Described shows
/// it; or "line N: " and what it made of an earlier line N that is not sound.
template <class Reader>
std::string LastRecordOf(const std::vector<std::string>& lines) {
  Reader reader;
  std::string last;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    last = Described(reader.Read(AsBytes(lines[i]), i + 1));
    if (i + 1 < lines.size() && last.starts_with("fault")) {
      return "line " + std::to_string(i + 1) + ": " + last;
    }
  }
  return last;
}

}  // namespace hexconv
