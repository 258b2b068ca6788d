// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/input_file.h"
#include "hexcmp/image.h"

namespace hexconv::hexcmp {

/// What a file is, told from its content, or from --binary.
enum class FileKind : std::uint8_t { Listing, IntelHex, SRecords, Binary };

/// The kind as the summary names it: "listing", "Intel HEX", "S-records", "binary".
std::string_view KindName(FileKind kind);

/// The most data bytes a file may hold: a chip of 512 Mbit.
inline constexpr std::uint64_t MaxFileData = std::uint64_t{64} << 20;

/// A file read whole: its kind, its bytes by address, and what the summary tells of it.
struct LoadedFile {
  FileKind kind = FileKind::Listing;
  SparseImage image;
  std::uint64_t lines = 0;             ///< The records of a hex file, the lines of a listing.
  std::optional<std::uint32_t> start;  ///< The start address that the file gives, if any.
  std::uint32_t loadedAt = 0;          ///< A binary's address.
};

/// How the reading of a file ended.
struct LoadVerdict {
  enum class Kind : std::uint8_t {
    Read,        ///< The whole file is in the LoadedFile.
    Fault,       ///< A hex file is not sound, or the file holds too much: `text`, at `line`.
    ReadFailed,  ///< A read failed with the system's `code`.
  };
  Kind kind = Kind::Read;
  std::uint64_t line = 0;  ///< The line of a fault, from 1; 0 for the file as a whole.
  std::string text;
  int code = 0;
};

/// Reads `file` into `loaded`: as a raw image at `binaryAt` when given; else as Intel HEX or
/// S-records when its first line that is not empty is a record of either (its mark, then hex
/// digits alone, ten characters or more), read strictly by the format's own parser; else as a
/// listing, read by the converters' own reader and line rules, so that it means what it means
/// to ihexconv.
LoadVerdict LoadFile(InputFile& file, std::optional<std::uint32_t> binaryAt, LoadedFile& loaded);

}  // namespace hexconv::hexcmp
