// SPDX-License-Identifier: MIT
#include "tests/support/record_check.h"

#include <optional>

namespace hexconv {

namespace {

/// The value of the two upper-case digits at `at`, if they are such.
std::optional<unsigned> HexValue(std::string_view line, std::size_t at) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    // Past the end of the line, '-' stands in and is refused below like any other character that
    // is no digit.
    const char c = i < line.size() ? line[i] : '-';
    if (c >= '0' && c <= '9') {
      // Each digit shifts the value by four bits: "3E" gives 3 * 16 + 14 = 62.
      value = value * 16 + static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

/// The bytes that the digits of `line` from `first` on give, at least `fewest`: the first
/// is the count, which `uncounted` bytes are not counted in, and all of them sum to
/// `checksum` modulo 256. Returns the fault, or nothing.
std::string_view LineBytes(std::string_view line, std::size_t first, std::size_t fewest,
                           unsigned uncounted, unsigned checksum, std::vector<unsigned>& bytes) {
  // The first test keeps the unsigned subtraction from wrapping on a line shorter than its prefix.
  if (line.size() < first || (line.size() - first) % 2 != 0) return "not a record's length";
  unsigned sum = 0;
  for (std::size_t at = first; at < line.size(); at += 2) {
    const auto value = HexValue(line, at);
    if (!value) return "not an upper-case hex digit";
    bytes.push_back(*value);
    sum += *value;
  }
  // Has to come before bytes[0] is read, and lets the callers index the address and type bytes
  // without a test of their own.
  if (bytes.size() < fewest) return "too short for a record";
  // ":010100003EC0" has 6 bytes and count 1, with 5 uncounted; "S10401003EBC" has 5 bytes and
  // count 4, with only the count itself uncounted.
  if (bytes[0] + uncounted != bytes.size()) return "count and length differ";
  // The checksum byte is in the sum: 01+01+00+00+3E+C0 is 100 hex, so 00 is left, and
  // 04+01+00+3E+BC is FF.
  if ((sum & 0xFFU) != checksum) return "bad checksum";
  return {};
}

}  // namespace

std::string_view IntelHexRules(std::string_view line, DecodedRecords& decoded, bool& ended) {
  if (!line.starts_with(':')) return "not an Intel HEX record";
  std::vector<unsigned> bytes;
  if (const auto fault = LineBytes(line, 1, 5, 5, 0x00, bytes); !fault.empty()) return fault;
  const unsigned address = bytes[1] << 8U | bytes[2];
  // Type 1 ends the file and its address becomes the start; any type but 0 and 1 is refused below.
  if (bytes[3] == 1) {
    if (bytes[0] != 0) return "an end record with data";
    decoded.start = address;
    ended = true;
  } else if (bytes[3] != 0 || bytes[0] < 1 || bytes[0] > 32) {
    return "not a data record of 1 to 32 bytes";
  } else {
    // The data digits follow the colon and 8 digits of count, address and type; they are kept as
    // text, "3E" for ":010100003EC0".
    decoded.records.emplace_back(address, line.substr(9, 2 * bytes[0]));
  }
  return {};
}

std::string_view SRecordRules(std::string_view line, DecodedRecords& decoded, bool& ended) {
  if (!line.starts_with('S')) return "not an S-record";
  std::vector<unsigned> bytes;
  if (const auto fault = LineBytes(line, 2, 4, 1, 0xFF, bytes); !fault.empty()) return fault;
  const unsigned address = bytes[1] << 8U | bytes[2];
  if (line[1] == '9') {
    if (bytes[0] != 3) return "an S9 record with more than an address";
    decoded.start = address;
    ended = true;
  } else if (line[1] != '1' || bytes[0] < 4 || bytes[0] > 35) {
    return "not an S1 record of 1 to 32 bytes";
  } else {
    // Data starts after "S1", two count digits and four address digits; the 3 taken off are the
    // address and checksum bytes.
    decoded.records.emplace_back(address, line.substr(8, 2 * (bytes[0] - 3)));
  }
  return {};
}

// Stops at the first fault and returns it with its line; records decoded before it stay in
// `decoded`. An empty text gives "no end record".
std::string DecodeRecords(std::string_view text, RecordRules rules, DecodedRecords& decoded) {
  bool ended = false;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) return "a line without CR LF: " + std::string(text);
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    const std::string_view fault =
        ended ? "a line after the end record" : rules(line, decoded, ended);
    if (!fault.empty()) return std::string(fault) + ": " + std::string(line);
  }
  return ended ? std::string() : "no end record";
}

}  // namespace hexconv
