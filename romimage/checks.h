// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum.h"

namespace hexconv::romimage {

/// An algorithm of the catalogue, or a crc: form, by the name the user gave it.
struct NamedSum {
  std::string name;  ///< As given; the algorithm's own name and definition are left empty,
                     ///< since a crc: form's would point into the command line.
  checksum::Algorithm algorithm;
};

/// An inclusive range of CPU addresses.
struct AddressRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
};

/// One --checksum: the value of an algorithm stored at an address (store), or the byte at the
/// address chosen so that the algorithm gives a value over its range (balance).
struct Check {
  std::string text;  ///< As given, for the messages.
  NamedSum sum;
  std::uint16_t address = 0;
  bool bigEndian = false;              ///< be: the value's high byte at the address.
  std::optional<AddressRange> range;   ///< Without it, the whole image.
  std::optional<std::uint8_t> target;  ///< to=: balance rather than store.

  /// The bytes that the check writes from its address: the value's, or the one it balances.
  unsigned Bytes() const { return target ? 1 : sum.algorithm.bytes; }
};

/// The algorithm `name` as a NamedSum; nothing, with `error` saying why, for a name that is
/// neither in the catalogue nor a crc: form.
std::optional<NamedSum> ReadSum(std::string_view name, std::string& error);

/// The names of --sum, NAME[,NAME]..., added to `sums`; false, with `error` set, for one
/// that is wrong.
bool ReadSums(std::string_view text, std::vector<NamedSum>& sums, std::string& error);

/// Reads `text`, NAME@ADDR then, each after a comma and in any order, be or le, FIRST-LAST
/// and to=VALUE; nothing, with `error` naming the part that is wrong, for a check that is
/// wrong whatever the image (status 2).
std::optional<Check> ReadCheck(std::string_view text, std::string& error);

/// Works `check` on `image`, the bytes from CPU address `base`: stores its value at its
/// address, or balances the byte there. Empty, or what the image does not allow, in which
/// case the image is as it was.
std::string WorkCheck(const Check& check, std::uint16_t base, std::span<std::uint8_t> image);

}  // namespace hexconv::romimage
