// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/options.h"
#include "romimage/checks.h"

namespace hexconv::romimage {

/// The largest image: every address from 0000 to FFFF.
inline constexpr std::uint32_t MaxImageSize = 0x10000;

/// What the command line asks for.
struct Options {
  std::optional<std::uint16_t> base;  ///< --base: the CPU address of the image's first byte.
  std::optional<std::uint32_t> size;  ///< --size: 1 to MaxImageSize bytes.
  std::uint8_t fill = 0xFF;           ///< --fill: every byte that the listing does not write.
  std::uint32_t lanes = 1;            ///< --lanes: 1, 2 or 4 chips side by side.
  std::optional<std::uint32_t> chip;  ///< --chip: the size of one chip of a lane.
  std::string output;                 ///< -o: empty for standard output.
  bool verbose = false;               ///< -v: a line for each file written.
  bool crop = false;                  ///< --crop: bytes outside the window are left out.
  bool overlapLast = false;           ///< --overlap=last: a later byte replaces an earlier one.
  /// --binary: every file is raw bytes, the first loaded at this address.
  std::optional<std::uint32_t> binary;
  std::vector<NamedSum> sums;  ///< --sum: what -v gives of each file, in order.
  std::vector<Check> checks;   ///< --checksum: worked in the order given.
  bool listChecksums = false;  ///< --list-checksums: the catalogue, and nothing else.
};

/// romimage's table of options, by which its command line is read.
std::span<const OptionRow> OptionTable() noexcept;

/// Takes into `options` what `line` (read by OptionTable) gives; returns what the options
/// leave wrong together, or nothing.
std::string TakeOptions(const CommandLine& line, Options& options);

/// `name` with `number` of `count` files before its extension: "rom.bin" and 1 give "rom.1.bin",
/// "rom" gives "rom.1". A dot that starts the file's name, or one in a folder's name, is no
/// extension's. Every number has as many digits as the largest, so that the names sort in
/// order: "rom.03.bin" of 16.
std::string NumberedName(std::string_view name, std::size_t number, std::size_t count);

}  // namespace hexconv::romimage
