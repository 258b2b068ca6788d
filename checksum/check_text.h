// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum.h"

namespace hexconv::checksum {

// The text by which a checksum stored in an image is named, NAME@ADDR[,be|le][,FIRST-LAST]
// [,to=VALUE]: romimage's --checksum, which stores or balances it, and hexcmp's --check, which
// checks it. One reading, so that a check means the same to both.

/// An algorithm of the catalogue, or a crc: form, by the name the user gave it.
struct NamedSum {
  std::string name;  ///< As given; the algorithm's own name and definition are left empty,
                     ///< since a crc: form's would point into the command line.
  Algorithm algorithm;
};

/// An inclusive range of CPU addresses.
struct AddressRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

/// One checksum at an address: the value of an algorithm stored there (store), or the byte
/// there chosen so that the algorithm gives a value over its range (balance).
struct Check {
  std::string text;  ///< As given, for the messages.
  NamedSum sum;
  std::uint32_t address = 0;
  bool bigEndian = false;              ///< be: the value's high byte at the address.
  std::optional<AddressRange> range;   ///< Without it, the whole image.
  std::optional<std::uint8_t> target;  ///< to=: balance rather than store.

  /// The bytes that the check covers from its address: the value's, or the one it balances.
  unsigned Bytes() const { return target ? 1 : sum.algorithm.bytes; }
};

/// The algorithm `name` as a NamedSum; nothing, with `error` saying why, for a name that is
/// neither in the catalogue nor a crc: form.
std::optional<NamedSum> ReadSum(std::string_view name, std::string& error);

/// The names of NAME[,NAME]..., added to `sums`; false, with `error` set, for one that is
/// wrong.
bool ReadSums(std::string_view text, std::vector<NamedSum>& sums, std::string& error);

/// Reads `text`, NAME@ADDR then, each after a comma and in any order, be or le, FIRST-LAST
/// and to=VALUE, its addresses of 1 to `digits` hex digits; nothing, with `error` naming the
/// part that is wrong, for a check that is wrong whatever the image (status 2).
std::optional<Check> ReadCheck(std::string_view text, std::string& error, std::size_t digits = 4);

}  // namespace hexconv::checksum
