// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  std::vector<std::string> files;     ///< The listings, read in turn; "-" is standard input.
};

/// What the command line says to do; for Wrong, `error` says why, in a line of its own.
struct CommandLine {
  enum class Request : std::uint8_t { Run, Help, Version, Wrong };
  Request request = Request::Run;
  Options options;
  std::string error;
};

/// Reads the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// An address in hex, as a listing writes it, with or without "0x": "E000", "0xE000".
std::optional<std::uint16_t> ParseAddress(std::string_view text);

/// A size of 1 to MaxImageSize bytes: decimal, with K for 1024, or hex after "0x": "8K",
/// "8192" and "0x2000" are the same.
std::optional<std::uint32_t> ParseSize(std::string_view text);

/// A byte in hex, with or without "0x": "FF", "0".
std::optional<std::uint8_t> ParseByte(std::string_view text);

/// `name` with `number` before its extension: "rom.bin" and 1 give "rom.1.bin", "rom" gives
/// "rom.1". A dot that starts the file's name, or one in a folder's name, is no extension's.
std::string NumberedName(std::string_view name, std::size_t number);

}  // namespace hexconv::romimage
