// SPDX-License-Identifier: MIT
// The command line of romimage: its options and their values, apart from the work they ask for.

#include "romimage/options.h"

#include <array>
#include <utility>

#include "core/hex.h"
#include "core/text.h"
#include "frame/values.h"
#include "hexfile/hex_file_reader.h"

namespace hexconv::romimage {

namespace {

/// The place of each option's row in the table.
enum Row : std::size_t {
  Base,
  Size,
  Fill,
  Lanes,
  Chip,
  Output,
  Crop,
  Overlap,
  Binary,
  Verbose,
  Sum,
  Checksum,
  ListChecksums
};

/// 1, 2 or 4 lanes.
std::optional<std::uint32_t> LanesValue(std::string_view text) {
  const auto lanes = ReadDecimal(text, 4);
  if (!lanes || *lanes == 0 || *lanes == 3) return std::nullopt;
  return lanes;
}

/// --overlap: 1 for "last", 0 for "error".
std::optional<std::uint32_t> OverlapValue(std::string_view text) {
  if (text == "last") return 1;
  if (text == "error") return 0;
  return std::nullopt;
}

constexpr std::string_view SizeHint =
    "give bytes in decimal, with K for 1024, or in hex after 0x: 8K, 8192, 0x2000; at most 64K";

constexpr std::array<OptionRow, 13> Table{{
    {"base", 0, "ADDR",
     "the CPU address of the image's first byte, in hex\n"
     "(E000, 0xE000); default: the lowest address written",
     AddressValue<4>, AddressHint},
    {"size", 0, "SIZE",
     "the image's size in bytes: decimal, with K for 1024, or\n"
     "hex after 0x (8K, 8192, 0x2000); default: up to the\n"
     "highest address written",
     SizeValue<MaxImageSize>, SizeHint},
    {"fill", 0, "BYTE",
     "the byte, in hex, of every address that the listing does\n"
     "not write (default FF)",
     ByteValue, ByteHint},
    {"lanes", 0, "N",
     "split the image into N lanes (1, 2 or 4) for chips side\n"
     "by side: lane k holds the bytes whose offset from the\n"
     "base leaves k when divided by N",
     LanesValue, "give 1, 2 or 4"},
    {"chip", 0, "SIZE", "cut each lane into chips of SIZE bytes", SizeValue<MaxImageSize>,
     SizeHint},
    {"output", 'o', "FILE",
     "write the image to FILE; with more than one file, each\n"
     "file's number goes before FILE's extension (rom.0.bin)",
     nullptr, "give a file's name, or - for standard output"},
    {"crop", 0, {}, "leave out the bytes that lie outside the image"},
    {"overlap", 0, "last", "keep the later byte of an address written twice", OverlapValue,
     "give last, or error (the default)"},
    BinaryOption,
    {"verbose",
     'v',
     {},
     "a line on standard error for each file written: its\n"
     "addresses, its lane and the sum of its bytes"},
    {"sum", 0, "NAMES",
     "with -v, give the checksums NAME[,NAME]... of each\n"
     "file's bytes, in this order, instead of the sum",
     nullptr, "give checksums' names, as --list-checksums shows them"},
    {"checksum", 0, "CHECK",
     "store a checksum in the image, or balance one; CHECK is\n"
     "NAME@ADDR[,be|le][,FIRST-LAST][,to=VALUE]: NAME's value\n"
     "over FIRST-LAST (default: the image but the value) goes\n"
     "at ADDR, high byte first (be) or low byte first (le);\n"
     "with to=, the byte at ADDR is set so that NAME over the\n"
     "range is VALUE; given again, each is worked in turn",
     nullptr, "give NAME@ADDR[,be|le][,FIRST-LAST][,to=VALUE]"},
    {"list-checksums",
     0,
     {},
     "list the checksums by name, with their definitions\n"
     "and check values, and exit"},
}};

/// What the sizes asked for leave wrong, if anything.
std::string CheckSizes(const Options& options) {
  // The sum is made in 32 bits and so does not wrap at 16. An image may end exactly at the limit:
  // E000 with 8192 bytes gives 65536 and passes, one byte more does not.
  if (options.base && options.size && *options.base + *options.size > MaxImageSize) {
    return "the image of " + std::to_string(*options.size) + " bytes from " +
           WordText(*options.base) + " runs past FFFF";
  }
  if (options.size && *options.size % options.lanes != 0) {
    return "an image of " + std::to_string(*options.size) + " bytes does not split evenly into " +
           std::to_string(options.lanes) + " lanes";
  }
  // This divides by the lanes first, then takes the remainder by the chip; the check above has
  // made that division exact. 64K in 2 lanes gives 32768, which cuts into chips of 8192. 8K in 4
  // lanes gives 2048, which is refused for the same chip, being smaller than it.
  if (options.size && options.chip && *options.size / options.lanes % *options.chip != 0) {
    return "a lane of " + std::to_string(*options.size / options.lanes) +
           " bytes does not cut evenly into chips of " + std::to_string(*options.chip);
  }
  return {};
}

}  // namespace

std::span<const OptionRow> OptionTable() noexcept { return Table; }

std::string TakeOptions(const CommandLine& line, Options& options) {
  for (const GivenOption& given : line.options) {
    switch (static_cast<Row>(given.row)) {
      case Base:
        options.base = static_cast<std::uint16_t>(given.number);
        break;
      case Size:
        options.size = given.number;
        break;
      case Fill:
        options.fill = static_cast<std::uint8_t>(given.number);
        break;
      case Lanes:
        options.lanes = given.number;
        break;
      case Chip:
        options.chip = given.number;
        break;
      case Output:
        // "-" is standard output, as no -o is.
        options.output = given.text == "-" ? std::string() : given.text;
        break;
      case Crop:
        options.crop = true;
        break;
      case Overlap:
        options.overlapLast = given.number == 1;
        break;
      case Binary:
        options.binary = given.number;
        break;
      case Verbose:
        options.verbose = true;
        break;
      case Sum:
        if (std::string error; !ReadSums(given.text, options.sums, error)) return error;
        break;
      case Checksum: {
        std::string error;
        std::optional<Check> check = ReadCheck(given.text, error);
        if (!check) return "invalid --checksum '" + given.text + "': " + error;
        options.checks.push_back(std::move(*check));
        break;
      }
      case ListChecksums:
        options.listChecksums = true;
        break;
    }
  }
  return CheckSizes(options);
}

std::string NumberedName(std::string_view name, std::size_t number, std::size_t count) {
  const std::size_t folder = name.find_last_of("/\\");
  const std::size_t start = folder == std::string_view::npos ? 0 : folder + 1;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= start) dot = name.size();
  std::string digits = std::to_string(number);
  const std::size_t width = std::to_string(count > 0 ? count - 1 : 0).size();
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(name.substr(0, dot)) + "." + digits + std::string(name.substr(dot));
}

}  // namespace hexconv::romimage
