// SPDX-License-Identifier: MIT
#include "tests/support/record_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/text.h"

namespace hexconv {

namespace {

/// The checks of one record line beyond its parser's: what the converters must write.
std::string_view WrittenFault(std::string_view line, const ParsedRecord& record) {
  // The view returned here points into `record`, so the caller must keep the record alive until it
  // has copied the text.
  if (!record.fault.empty()) return record.fault;
  if (std::ranges::any_of(line, [](char c) { return c >= 'a' && c <= 'z'; })) {
    return "not in upper case";
  }
  if (record.wide) return "more than 16 bits of address";
  // An end record leaves before the size check, so it may hold no data bytes; its address has
  // already been held to 16 bits.
  if (record.kind == ParsedRecord::Kind::End) return {};
  if (record.kind != ParsedRecord::Kind::Data) return "neither a data record nor the end record";
  if (record.size < 1 || record.size > 32) return "not a data record of 1 to 32 bytes";
  return {};
}

}  // namespace

std::string DataText(const ParsedRecord& record) {
  constexpr std::string_view Digits = "0123456789ABCDEF";
  std::string text;
  for (const std::uint8_t byte : record.Data()) {
    // The high four bits go first, so 0x3E gives "3E" and each byte gives exactly two digits.
    text += Digits[byte >> 4U];
    text += Digits[byte & 0xFU];
  }
  return text;
}

std::string Described(const ParsedRecord& record) {
  if (!record.fault.empty()) return "fault: " + record.fault;
  constexpr std::array<const char*, 6> Kinds = {"Data",  "Header", "Address",
                                                "Count", "Start",  "End"};
  // The kind's numeric value is the index, so the names must keep the order of the enumerators;
  // at() throws on a value past the last name.
  std::string text = Kinds.at(static_cast<std::size_t>(record.kind));
  text += " " + HexText(record.address);
  if (record.wide) text += " wide";
  if (record.size > 0) text += " " + DataText(record);
  if (!record.addressText.empty()) text += " (" + record.addressText + ")";
  return text;
}

// Records are appended to `decoded` without clearing it, and those read before a fault stay there.
std::string DecodeRecords(std::string_view text, LineParser parse, DecodedRecords& decoded) {
  bool ended = false;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return "a line without CR LF: " + std::string(text);
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    // Tested before parsing, so even an empty line or a second end record is refused here.
    if (ended) return "a line after the end record: " + std::string(line);
    const ParsedRecord record =
        parse(std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    const std::string_view fault = WrittenFault(line, record);
    if (!fault.empty()) return std::string(fault) + ": " + std::string(line);
    if (record.kind == ParsedRecord::Kind::End) {
      decoded.start = record.address;
      ended = true;
    } else {
      decoded.records.emplace_back(record.address, DataText(record));
    }
  }
  // Empty input skips the loop and is reported as having no end record.
  return ended ? std::string() : "no end record";
}

}  // namespace hexconv
