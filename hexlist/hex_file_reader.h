// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "frame/host.h"
#include "hexlist/listing_output.h"

namespace hexconv::hexlist {

/// How the reading of one file ended.
struct Outcome {
  enum class Kind : std::uint8_t {
    Read,        ///< The whole file was read and handed on, or the listing failed to take it.
    Fault,       ///< The file is not what it must be: `text` says why, at `line`.
    ReadFailed,  ///< A read failed with the system's `code`.
  };
  Kind kind = Kind::Read;
  std::uint64_t line = 0;  ///< The line of a fault, 1 for the first; 0 in a binary file.
  std::string text;
  int code = 0;
};

/// Reads hex files strictly, a block at a time, and hands their data to the listing: Intel HEX
/// (records 00 to 05) or Motorola S-records (S0 to S9), as the first record tells, with every
/// datum at or below FFFF; or raw binary files. Lines end with CR LF, LF or CR; blanks may
/// end a line, and a Ctrl-Z may end the file.
class HexFileReader {
 public:
  explicit HexFileReader(ListingOutput& listing) : listing_(listing) {}

  /// Reads `file` as Intel HEX or S-records.
  Outcome Read(InputFile& file);

  /// Reads `file` as raw bytes loaded from `address` on, and moves `address` past them.
  Outcome ReadBinary(InputFile& file, std::uint32_t& address);

  /// The longest line that is looked at as a record; every record is shorter.
  static constexpr std::size_t MaxLine = 1024;

 private:
  enum class Format : std::uint8_t { Unknown, Intel, SRecords };

  void Reset();
  bool Take(std::span<const std::uint8_t> bytes);
  bool Append(std::span<const std::uint8_t> bytes);
  bool Line(std::span<const std::uint8_t> line);
  bool PendingLine();
  bool Overlong();
  bool EndOfFile();
  bool Decode(std::span<const std::uint8_t> line, std::size_t first);
  bool IntelRecord(std::span<const std::uint8_t> line);
  bool IntelData(std::uint16_t offset, std::span<const std::uint8_t> data);
  bool SRecord(std::span<const std::uint8_t> line);
  bool SRecordOfType(char type, std::uint32_t address, std::span<const std::uint8_t> data);
  bool Start(std::uint32_t address, const std::string& written);
  bool Fault(std::string text);

  ListingOutput& listing_;
  Outcome outcome_;
  Format format_ = Format::Unknown;
  std::uint64_t line_ = 0;  // lines so far
  bool afterCr_ = false;    // the last byte ended a line with CR: an LF next is its end
  bool afterSub_ = false;   // a Ctrl-Z has ended the records
  std::uint64_t subLine_ = 0;
  std::uint64_t endLine_ = 0;  // the line of the end record, 0 before it
  // Intel HEX: the extended address in force, if any, and a start address of type 03 or 05.
  std::optional<std::uint32_t> base_;
  std::optional<std::uint16_t> start_;
  // S-records: data records so far, and the line of the record count that holds them, if any.
  std::uint64_t dataRecords_ = 0;
  std::uint64_t countLine_ = 0;
  // The start of a line that a block ends within; blanks past MaxLine are not kept.
  std::size_t partial_ = 0;
  std::array<std::uint8_t, MaxLine> lineBuffer_{};
  std::array<std::uint8_t, MaxLine / 2> record_{};  // the bytes of the current record
  std::size_t recordSize_ = 0;
  std::array<std::uint8_t, std::size_t{1} << 16> block_{};
};

}  // namespace hexconv::hexlist
