// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/parsed_record.h"
#include "frame/host.h"
#include "frame/record_formats.h"
#include "hexlist/listing_output.h"

namespace hexconv::hexlist {

/// How the reading of one file ended: read, refused for a fault, or cut short by the system.
struct FileVerdict {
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

/// Reads hex files strictly, a block at a time, and hands their data to the listing: records of
/// any of the RecordFormats, each line read by its format's parser, as the first record tells,
/// with every datum at or below FFFF; or raw binary files. Lines end with CR LF, LF or CR; blanks
/// may end a line, and a Ctrl-Z may end the file.
class HexFileReader {
 public:
  explicit HexFileReader(ListingOutput& listing) : listing_(listing) {}

  /// Reads `file`, named `name` in a fault about another file, as Intel HEX or S-records.
  FileVerdict Read(InputFile& file, std::string_view name);

  /// Reads `file` as raw bytes loaded from `address` on, and moves `address` past them.
  FileVerdict ReadBinary(InputFile& file, std::uint32_t& address);

  /// The longest line that is looked at as a record; every record is shorter.
  static constexpr std::size_t MaxHexLine = 1024;

 private:
  void Reset();
  bool Take(std::span<const std::uint8_t> bytes);
  bool Append(std::span<const std::uint8_t> bytes);
  bool Line(std::span<const std::uint8_t> line);
  bool PendingLine();
  bool Overlong(std::span<const std::uint8_t> line);
  bool EndOfFile();
  bool Hand(const ParsedRecord& record);
  bool PutData(const ParsedRecord& record);
  bool FitsStart(const ParsedRecord& record);
  bool TakeStart(const ParsedRecord& record);
  bool NotARecord(std::span<const std::uint8_t> line);
  bool Fault(std::string text);

  /// The start address that the files so far give, and the line that gives it: FILE:LINE.
  struct Start {
    std::uint16_t address = 0;
    bool meant = false;  // given by a start record or an end record's address other than 0000
    std::string where;
  };

  ListingOutput& listing_;
  FileVerdict verdict_;
  RecordFormats formats_;   // the parser of the file's format, once its first record shows it
  std::uint64_t line_ = 0;  // lines so far
  std::string_view name_;   // the file's name
  std::optional<std::uint32_t> segment_;  // the base of an 02 record in force
  std::uint64_t startLine_ = 0;           // the line of the file's 03 or 05 record
  std::optional<Start> start_;            // of all the files so far
  bool afterCr_ = false;   // the last byte ended a line with CR: an LF next is its end
  bool afterSub_ = false;  // a Ctrl-Z has ended the records
  std::uint64_t subLine_ = 0;
  // The start of a line that a block ends within; blanks past MaxHexLine are not kept.
  std::size_t partial_ = 0;
  std::array<std::uint8_t, MaxHexLine> lineBuffer_{};
  std::array<std::uint8_t, std::size_t{1} << 16> block_{};
};

}  // namespace hexconv::hexlist
